// Thread pool and split points.
#pragma once

void rp_init();
