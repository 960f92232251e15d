// Orbitersdk.h - everything a plug-in module of the host includes. A module's entry-point
// file defines ORBITER_MODULE before including it (see OrbiterAPI.h).
#pragma once

#include "OrbiterAPI.h"
#include "DrawAPI.h"
#include "VesselAPI.h"
#include "MFDAPI.h"
