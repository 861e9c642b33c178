#include "Quindalor.h"

void InitMaterialValue() {}  // stand-in until the material table is built
