// vessels.cpp - vessels: creation through the module's ovcInit and class caps,
// deletion, the definition record, and the VESSEL / VESSEL2 / VESSEL3 methods of the
// host interface (attachments, animations and scenario lines have their own files).
#include <algorithm>
#include <cctype>
#include <utility>

#include "hostsim/host/display.h"
#include "hostsim/host/draw.h"
#include "hostsim/host/internal.h"

namespace hostsim {

using internal::Join;
using internal::Record;

namespace {

// The name of a vessel that is gone: empty, writable (the SDK hands names out as char*)
// and emptied again at every call.
char* NoName() {
    static char none[1];
    none[0] = '\0';
    return none;
}

// A vessel name stands in "name:class" headers and ATTACHED lines: no ":" or ";", no
// control characters, no blank at either end (blanks inside are fine).
bool GoodVesselName(const std::string& name) {
    if (name.empty()) return false;
    if (std::isspace(static_cast<unsigned char>(name.front())) || std::isspace(static_cast<unsigned char>(name.back())))
        return false;
    for (char c : name)
        if (c == ':' || c == ';' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

}  // namespace

namespace internal {

void Record(Vessel& v, const char* name, std::vector<double> values, const std::string& text) {
    DefinitionCall call;
    call.name = name;
    call.values = std::move(values);
    call.text = text;
    call.components = static_cast<int>(v.components.size());
    if (TheWorld().Tracing()) {
        const std::string numbers = Join(call.values);
        const std::string quoted = text.empty() ? "" : (numbers.empty() ? "\"" : " \"") + text + "\"";
        TheWorld().Trace(&v, call.name + "(" + numbers + quoted + ")");
    }
    v.definition.push_back(std::move(call));
}

}  // namespace internal

using hostsim::internal::TraceCall;

// --- Vessel ------------------------------------------------------------------------

Vessel::~Vessel() = default;

VESSEL2* Vessel::callbacks() const { return CallbacksOf(iface); }

const AttachPoint* Vessel::heldBy() const {
    for (const Link<AttachPoint>& p : parentPoints)
        if (p->mate) return p->mate;
    return nullptr;
}

// The world's records are never const objects: the writable forms cast what the read-only ones find.
AttachPoint* Vessel::heldBy() { return const_cast<AttachPoint*>(std::as_const(*this).heldBy()); }

const Vessel* Vessel::parent() const {
    const AttachPoint* p = heldBy();
    return p ? p->owner.get() : nullptr;
}

Vessel* Vessel::parent() { return const_cast<Vessel*>(std::as_const(*this).parent()); }

VECTOR3 Vessel::toGlobal(const VECTOR3& local) const { return mul(rot, local) + pos; }

VECTOR3 Vessel::toLocal(const VECTOR3& global) const { return tmul(rot, global - pos); }

// A held vessel turns with its holder at the holder's rate; a holder's point that turns
// on its own (SetAttachmentParams) adds nothing here.
VECTOR3 Vessel::angularVelocity() const {
    const Vessel* p = parent();
    if (!p) return spin;
    return tmul(rot, mul(p->rot, p->angularVelocity()));
}

// --- creation and deletion ----------------------------------------------------------

// Order: ovcInit (or a plain VESSEL made by the host), a warning when its HUD is drawn
// only through the device context, clbkSetClassCaps with the class file handle, then the
// class file's size and mass and its points, after the module's own.
const Vessel& World::CreateVessel(const std::string& name, const std::string& className, int flightModel) {
    if (!GoodVesselName(name)) throw Error("bad vessel name '" + name + "'");
    if (FindVessel(name)) throw Error("vessel " + name + " exists already");
    const VesselClass& cls = Class(className);
    const Module* mod = internal::LoadClassModule(*this, cls);

    auto owned = std::make_unique<Vessel>();
    Vessel* v = owned.get();
    v->name = name;
    v->className = className;
    v->cls = &cls;
    v->module = mod;
    v->flightModel = flightModel;
    v->size = cls.size;
    v->mass = cls.mass;
    Register(*v);
    vessels_.push_back(std::move(owned));
    handles_.push_back(v->handle);

    if (mod) {
        {
            World::CallIn in(*this, v->name, "ovcInit", {static_cast<double>(flightModel)});
            SetInterface(*v, mod->ovcInit(v->handle, flightModel));
        }
        if (!v->iface) {
            Unregister(*v);
            vessels_.pop_back();
            handles_.pop_back();
            throw Error("module " + mod->name + " made no vessel for " + name);
        }
    } else {
        SetInterface(*v, new VESSEL(v->handle, flightModel));
        if (!cls.meshName.empty()) v->meshes.emplace_back().name = cls.meshName;
    }
    if (VESSEL2* cb = v->callbacks(); cb && DrawsHudOnlyThroughDeviceContext(*cb))
        Warn(v, "its class draws its HUD only through clbkDrawHUD(int, const HUDPAINTSPEC*, HDC), which the host "
                "never calls: its HUD shows the host's standard items only (override VESSEL3::clbkDrawHUD(int, "
                "const HUDPAINTSPEC*, oapi::Sketchpad*))");
    if (VESSEL2* cb = v->callbacks()) {
        LineReader cfg;  // the class file handle; its lines are not handed out
        Vessel* outer = definingVessel_;
        definingVessel_ = v;
        CallIn in(*this, v->name, "clbkSetClassCaps");
        cb->clbkSetClassCaps(static_cast<FILEHANDLE>(&cfg));
        definingVessel_ = outer;
    }
    v->size = cls.size;
    v->mass = cls.mass;
    for (const ClassPoint& p : cls.points) {
        AttachPoint& pt = v->points.emplace_back();
        pt.owner = v;
        pt.toparent = p.toparent;
        pt.pos = p.pos;
        pt.dir = p.dir;
        pt.rot = p.rot;
        pt.id = p.id;
        pt.fromClassFile = true;
        (p.toparent ? v->parentPoints : v->childPoints).push_back(&pt);
    }
    // The meshes are read once the definition is done: a malformed file stops the
    // creation, a mesh that lacks groups the rig moves is worth a warning.
    try {
        for (VesselMesh& m : v->meshes) internal::ReadVesselMesh(*this, m);
    } catch (const Error&) {
        DeleteVessel(*v);
        throw;
    }
    v->created = true;
    internal::CheckMeshGroups(*this, *v);
    return *v;
}

// The vessel is let go by its parent and lets go of its children (each keeps its place),
// its displays close, then ovcExit; then its handle is freed and its record deleted, and
// later vessels move up.
void World::DeleteVessel(const Vessel& vessel) {
    int index = IndexOf(&vessel);
    if (index < 0) return;
    Vessel& v = *vessels_[static_cast<std::size_t>(index)];
    if (v.nextSet) posed_.erase(std::find(posed_.begin(), posed_.end(), &v));
    if (AttachPoint* held = v.heldBy()) Detach(*held->owner, held, 0.0);
    for (Link<AttachPoint>& p : v.childPoints)
        if (p->mate) Detach(v, p, 0.0);
    CloseDisplaysOf(v, false);
    internal::ReleaseComponents(*this, v);
    if (v.module) {
        CallIn in(*this, v.name, "ovcExit");
        v.module->ovcExit(v.iface);
    }
    else delete v.iface;
    SetInterface(v, nullptr);
    if (focus_ == v.name) focus_.clear();
    Unregister(v);
    vessels_.erase(vessels_.begin() + index);
    handles_.erase(handles_.begin() + index);
}

void World::Clear() {
    CloseAllDisplays(false);
    while (!vessels_.empty()) DeleteVessel(*vessels_.back());
    holderReport_ = nullptr;
    simt_ = 0.0;
    frames_ = 0;
    focus_.clear();
    description_.clear();
    meshFiles_.clear();
}

}  // namespace hostsim

// --- VESSEL --------------------------------------------------------------------------

using hostsim::TheWorld;

// The interface keeps the vessel's handle in its record pointer (the host's record
// type is never completed here: the pointer only travels back to a handle).
VESSEL::VESSEL(OBJHANDLE hVessel, int fmodel)
    : vessel(static_cast<Vessel*>(hVessel)), flightmodel(static_cast<short>(fmodel)), version(0) {}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-qualifiers"
const OBJHANDLE VESSEL::GetHandle() const { return vessel; }
#pragma GCC diagnostic pop

// Names are handed out in the vessel's own storage.
char* VESSEL::GetName() const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    TraceCall(v, [&] { return "GetName() -> " + (v ? v->name : std::string()); });
    return v ? v->name.data() : hostsim::NoName();
}

char* VESSEL::GetClassName() const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    TraceCall(v, [&] { return "GetClassName() -> " + (v ? v->className : std::string()); });
    return v ? v->className.data() : hostsim::NoName();
}

int VESSEL::GetFlightModel() const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    if (!v) return 0;
    Record(*v, "GetFlightModel", {static_cast<double>(v->flightModel)});
    return v->flightModel;
}

double VESSEL::GetSize() const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    const double size = v ? v->size : 0.0;
    TraceCall(v, [&] { return "GetSize() -> " + hostsim::FormatNumber(size); });
    return size;
}

double VESSEL::GetEmptyMass() const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    const double mass = v ? v->mass : 0.0;
    TraceCall(v, [&] { return "GetEmptyMass() -> " + hostsim::FormatNumber(mass); });
    return mass;
}

void VESSEL::SetCW(double cw_z_pos, double cw_z_neg, double cw_x, double cw_y) const {
    if (hostsim::Vessel* v = hostsim::internal::Live(vessel)) Record(*v, "SetCW", {cw_z_pos, cw_z_neg, cw_x, cw_y});
}

void VESSEL::SetRotDrag(const VECTOR3& rd) const {
    if (hostsim::Vessel* v = hostsim::internal::Live(vessel)) Record(*v, "SetRotDrag", {rd.x, rd.y, rd.z});
}

void VESSEL::SetPitchMomentScale(double scale) const {
    if (hostsim::Vessel* v = hostsim::internal::Live(vessel)) Record(*v, "SetPitchMomentScale", {scale});
}

void VESSEL::SetBankMomentScale(double scale) const {
    if (hostsim::Vessel* v = hostsim::internal::Live(vessel)) Record(*v, "SetBankMomentScale", {scale});
}

void VESSEL::SetTrimScale(double scale) const {
    if (hostsim::Vessel* v = hostsim::internal::Live(vessel)) Record(*v, "SetTrimScale", {scale});
}

void VESSEL::SetPMI(const VECTOR3& pmi) const {
    if (hostsim::Vessel* v = hostsim::internal::Live(vessel)) Record(*v, "SetPMI", {pmi.x, pmi.y, pmi.z});
}

void VESSEL::SetCrossSections(const VECTOR3& cs) const {
    if (hostsim::Vessel* v = hostsim::internal::Live(vessel)) Record(*v, "SetCrossSections", {cs.x, cs.y, cs.z});
}

void VESSEL::SetSurfaceFrictionCoeff(double mu_lng, double mu_lat) const {
    if (hostsim::Vessel* v = hostsim::internal::Live(vessel)) Record(*v, "SetSurfaceFrictionCoeff", {mu_lng, mu_lat});
}

void VESSEL::SetTouchdownPoints(const VECTOR3& pt1, const VECTOR3& pt2, const VECTOR3& pt3) const {
    if (hostsim::Vessel* v = hostsim::internal::Live(vessel))
        Record(*v, "SetTouchdownPoints", {pt1.x, pt1.y, pt1.z, pt2.x, pt2.y, pt2.z, pt3.x, pt3.y, pt3.z});
}

// A mesh name whose file is not there is no error: the vessel has no picture. The file
// is read when the vessel's creation is done, or at once for a mesh added later (then a
// malformed file is only a warning: a module call never fails).
UINT VESSEL::AddMesh(const char* meshname, const VECTOR3* ofs) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    if (!v) return 0;
    std::string name = meshname ? meshname : "";
    std::vector<double> values;
    if (ofs) values = {ofs->x, ofs->y, ofs->z};
    Record(*v, "AddMesh", values, name);
    hostsim::VesselMesh& m = v->meshes.emplace_back();
    m.name = name;
    if (ofs) m.offset = *ofs;
    if (v->created) {
        try {
            hostsim::internal::ReadVesselMesh(TheWorld(), m);
        } catch (const hostsim::Error& e) {
            TheWorld().Warn(v, e.what());
        }
    }
    return static_cast<UINT>(v->meshes.size() - 1);
}

void VESSEL::SetMeshVisibilityMode(UINT idx, WORD mode) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    if (!v) return;
    Record(*v, "SetMeshVisibilityMode", {static_cast<double>(idx), static_cast<double>(mode)});
    if (idx < v->meshes.size()) v->meshes[idx].visibility = mode;
}

// Every field of the stream record is recorded, in declaration order (tex as 0 or 1).
PSTREAM_HANDLE VESSEL::AddReentryStream(PARTICLESTREAMSPEC* pss) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    if (!v) return nullptr;
    if (!pss) {
        Record(*v, "AddReentryStream", {});
        return nullptr;
    }
    const PARTICLESTREAMSPEC& s = *pss;
    Record(*v, "AddReentryStream",
           {static_cast<double>(s.flags), s.srcsize, s.srcrate, s.v0, s.srcspread, s.lifetime, s.growthrate,
            s.atmslowdown, static_cast<double>(s.ltype), static_cast<double>(s.levelmap), s.lmin, s.lmax,
            static_cast<double>(s.atmsmap), s.amin, s.amax, s.tex ? 1.0 : 0.0});
    v->streams.push_back(s);
    return static_cast<PSTREAM_HANDLE>(&v->streams.back());
}

namespace {

/// The trace of a vector call: "NAME(ARGUMENT) -> RESULT" (no argument: "NAME() -> RESULT").
/// The vectors are taken by value, so that the call's own stay in registers.
void TraceVector(const hostsim::Vessel* v, const char* name, bool hasIn, VECTOR3 in, VECTOR3 out) {
    TraceCall(v, [=] {
        using hostsim::internal::Join;
        return std::string(name) + "(" + (hasIn ? Join({in.x, in.y, in.z}) : "") + ") -> " + Join({out.x, out.y, out.z});
    });
}

}  // namespace

void VESSEL::GetGlobalPos(VECTOR3& pos) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    pos = v ? v->pos : _V(0, 0, 0);
    TraceVector(v, "GetGlobalPos", false, {}, pos);
}

void VESSEL::GetGlobalVel(VECTOR3& vel) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    vel = v ? v->vel : _V(0, 0, 0);
    TraceVector(v, "GetGlobalVel", false, {}, vel);
}

void VESSEL::Local2Global(const VECTOR3& local, VECTOR3& global) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    const VECTOR3 in = local;
    global = v ? v->toGlobal(in) : in;
    TraceVector(v, "Local2Global", true, in, global);
}

void VESSEL::Global2Local(const VECTOR3& global, VECTOR3& local) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    const VECTOR3 in = global;
    local = v ? v->toLocal(in) : in;
    TraceVector(v, "Global2Local", true, in, local);
}

void VESSEL::GlobalRot(const VECTOR3& rloc, VECTOR3& rglob) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    const VECTOR3 in = rloc;
    rglob = v ? mul(v->rot, in) : in;
    TraceVector(v, "GlobalRot", true, in, rglob);
}

namespace {

/// The trace line of GetRotationMatrix.
[[gnu::noinline, gnu::cold]] void TraceRotationMatrix(const hostsim::Vessel* v, const MATRIX3& R) {
    TheWorld().Trace(v, "GetRotationMatrix() -> " + hostsim::internal::Join({R.m11, R.m12, R.m13, R.m21, R.m22, R.m23,
                                                                             R.m31, R.m32, R.m33}));
}

/// The trace line of GetRelativePos: the reference object (null: unknown) and the answer.
[[gnu::noinline, gnu::cold]] void TraceRelativePos(const hostsim::Vessel* v, const hostsim::Object* o,
                                                   const VECTOR3& pos) {
    TheWorld().Trace(v, "GetRelativePos(" + (o ? o->name : std::string("unknown")) + ") -> " +
                            hostsim::internal::Join({pos.x, pos.y, pos.z}));
}

}  // namespace

// An unknown vessel has no turn.
void VESSEL::GetRotationMatrix(MATRIX3& R) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    R = v ? v->rot : MATRIX3{1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (hostsim::internal::Traced()) [[unlikely]]
        TraceRotationMatrix(v, R);
}

// An unknown reference object counts as the origin.
void VESSEL::GetRelativePos(OBJHANDLE hRef, VECTOR3& pos) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    if (!v) {
        pos = _V(0, 0, 0);
        return;
    }
    VECTOR3 ref{0, 0, 0};
    const hostsim::Object* o = TheWorld().Resolve(hRef);
    if (o) ref = o->kind == hostsim::Object::Kind::Vessel ? static_cast<const hostsim::Vessel*>(o)->pos
                                                          : static_cast<const hostsim::Body*>(o)->pos;
    pos = v->pos - ref;
    if (hostsim::internal::Traced()) [[unlikely]]
        TraceRelativePos(v, o, pos);
}

// Navigation modes are not simulated: a deactivation is recorded and reported as done.
bool VESSEL::DeactivateNavmode(int mode) {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    if (!v) return false;
    TheWorld().Trace(v, "DeactivateNavmode(" + std::to_string(mode) + ")");
    ++v->navmodeDeactivations;
    v->navmodesDeactivated.push_back(mode);
    return true;
}

// --- VESSEL2: the base callbacks ---------------------------------------------------------

VESSEL2::VESSEL2(OBJHANDLE hVessel, int fmodel) : VESSEL(hVessel, fmodel) { version = 1; }

void VESSEL2::clbkSetClassCaps(FILEHANDLE) {}

void VESSEL2::clbkSaveState(FILEHANDLE scn) {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    hostsim::LineWriter* out = hostsim::internal::AsWriter(scn);
    if (v && out) hostsim::internal::WriteStandardLines(*v, *out);
}

void VESSEL2::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) ParseScenarioLineEx(line, status);
}

void VESSEL2::clbkSetStateEx(const void*) {}
void VESSEL2::clbkPostCreation() {}
void VESSEL2::clbkFocusChanged(bool, OBJHANDLE, OBJHANDLE) {}
void VESSEL2::clbkPreStep(double, double, double) {}
void VESSEL2::clbkPostStep(double, double, double) {}
bool VESSEL2::clbkPlaybackEvent(double, double, const char*, const char*) { return false; }
void VESSEL2::clbkVisualCreated(VISHANDLE, int) {}
void VESSEL2::clbkVisualDestroyed(VISHANDLE, int) {}

// Never called by the host (DrawHud): a module's own call of the base still draws.
void VESSEL2::clbkDrawHUD(int, const HUDPAINTSPEC* hps, HDC hDC) {
    if (hostsim::Vessel* v = hostsim::internal::Live(vessel)) hostsim::DrawStandardHud(hDC, hps, *v);
}

void VESSEL2::clbkRCSMode(int) {}
void VESSEL2::clbkADCtrlMode(DWORD) {}
void VESSEL2::clbkHUDMode(int) {}
void VESSEL2::clbkMFDMode(int, int) {}
void VESSEL2::clbkNavMode(int, bool) {}
void VESSEL2::clbkDockEvent(int, OBJHANDLE) {}
void VESSEL2::clbkAnimate(double) {}
int VESSEL2::clbkConsumeDirectKey(char*) { return 0; }
int VESSEL2::clbkConsumeBufferedKey(DWORD, bool, char*) { return 0; }
bool VESSEL2::clbkLoadGenericCockpit() { return false; }
bool VESSEL2::clbkLoadPanel(int) { return false; }
bool VESSEL2::clbkPanelMouseEvent(int, int, int, int) { return false; }
bool VESSEL2::clbkPanelRedrawEvent(int, int, SURFHANDLE) { return false; }
bool VESSEL2::clbkLoadVC(int) { return false; }
bool VESSEL2::clbkVCMouseEvent(int, int, VECTOR3&) { return false; }
bool VESSEL2::clbkVCRedrawEvent(int, int, SURFHANDLE) { return false; }

// --- VESSEL3: the base callbacks ---------------------------------------------------------

VESSEL3::VESSEL3(OBJHANDLE hVessel, int fmodel) : VESSEL2(hVessel, fmodel) { version = 2; }

bool VESSEL3::clbkPanelMouseEvent(int, int, int, int, void*) { return false; }
bool VESSEL3::clbkPanelRedrawEvent(int, int, SURFHANDLE, void*) { return false; }
int VESSEL3::clbkGeneric(int, int, void*) { return 0; }
bool VESSEL3::clbkLoadPanel2D(int, PANELHANDLE, DWORD, DWORD) { return false; }

// The host's standard items on the Sketchpad's surface (a recording surface of DrawHud).
bool VESSEL3::clbkDrawHUD(int, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    if (v && skp) hostsim::DrawStandardHud(static_cast<HDC>(skp->GetSurface()), hps, *v);
    return true;
}

void VESSEL3::clbkRenderHUD(int, const HUDPAINTSPEC*, SURFHANDLE) {}

// hostsim models no radiation pressure: no force, acting at the centre.
void VESSEL3::clbkGetRadiationForce(const VECTOR3&, VECTOR3& F, VECTOR3& pos) {
    F = _V(0, 0, 0);
    pos = _V(0, 0, 0);
}
