// Evaluation driver and its cache.
#pragma once

void EvalHashClear();
