// Orbitersdk.h - everything a plug-in module of the host includes.
#pragma once

#include "HostGDI.h"
#include "OrbiterAPI.h"
#include "VesselAPI.h"
#include "MFDAPI.h"
