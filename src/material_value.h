// Material table.
#pragma once

void InitMaterialValue();
