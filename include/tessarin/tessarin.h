// The tessarin library: every public header at once (docs/library.md).
//
// A sample is described in a CSimulation (setup/), frozen into a CModel
// (engine/Model.h) and calculated with a light setting in a workspace
// (results/): intensities, scans, the queue and the layer fields.  Errors
// are thrown as CError (base/Error.h); the library prints nothing.
#pragma once

#include "tessarin/Version.h"

#include "atoms/AtomStore.h"
#include "atoms/CAtom.h"
#include "atoms/Elements.h"
#include "atoms/IsotropicAtoms.h"
#include "atoms/Materials.h"
#include "atoms/TensorAtoms.h"
#include "base/Error.h"
#include "base/LinearAlgebraLibrary.h"
#include "engine/Model.h"
#include "engine/Workspace.h"
#include "parallel/Ranks.h"
#include "parallel/ThreadPool.h"
#include "results/Calculation.h"
#include "results/Fields.h"
#include "results/Instrument.h"
#include "results/Intensities.h"
#include "results/Queue.h"
#include "results/Scans.h"
#include "setup/CLight.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"
#include "setup/Structure.h"
