// VesselAPI.h - the host's vessel interface: VESSEL (what a module may ask of and do
// to a vessel), VESSEL2 (the callbacks a vessel module overrides) and VESSEL3 (the
// callbacks of the current interface, the HUD's among them), declared as the host's SDK
// declares them.
#pragma once

#include "OrbiterAPI.h"

class Vessel;  // the host's own record of a vessel

/// The host's interface of one vessel. Methods act on the vessel the object was
/// made for; the host implements them. VESSEL has no virtual function and declares no
/// destructor: an interface is destroyed as its own type, and one with callbacks is
/// reached as VESSEL2 (and, from version 2, as VESSEL3) through its version (see Version).
class OAPIFUNC VESSEL {
public:
    /// Binds the interface to a host vessel; fmodel is the flight model (0 easy, 1 realistic).
    VESSEL(OBJHANDLE hVessel, int fmodel = 1);

    /// Interface version: 0 for a plain interface, 1 or more for one that is a VESSEL2
    /// (with callbacks), 2 or more for one that is a VESSEL3, so that a static downcast
    /// to VESSEL2, or VESSEL3, is then sound.
    inline int Version() const { return version; }
    /// The vessel's handle. The return type keeps the SDK's top-level const, which
    /// has no effect (hence the warning switched off around it).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-qualifiers"
    const OBJHANDLE GetHandle() const;
#pragma GCC diagnostic pop
    /// The vessel's name, in the host's own storage (a module only reads it).
    char* GetName() const;
    /// The vessel's class name, in the host's own storage (a module only reads it).
    char* GetClassName() const;
    /// Flight model: 0 easy, 1 or more realistic.
    int GetFlightModel() const;
    /// Mean radius, m.
    double GetSize() const;
    /// Empty mass, kg.
    double GetEmptyMass() const;

    // Definition
    /// Drag coefficients along +z, -z, x and y.
    void SetCW(double cw_z_pos, double cw_z_neg, double cw_x, double cw_y) const;
    /// Rotational drag coefficients.
    void SetRotDrag(const VECTOR3& rd) const;
    /// Scale of the aerodynamic pitch moment.
    void SetPitchMomentScale(double scale) const;
    /// Scale of the aerodynamic bank moment.
    void SetBankMomentScale(double scale) const;
    /// Scale of the pitch trim control.
    void SetTrimScale(double scale) const;
    /// Principal moments of inertia per unit mass, m^2.
    void SetPMI(const VECTOR3& pmi) const;
    /// Cross sections along x, y and z, m^2.
    void SetCrossSections(const VECTOR3& cs) const;
    /// Surface friction, longitudinal and lateral.
    void SetSurfaceFrictionCoeff(double mu_lng, double mu_lat) const;
    /// The three touchdown points, m.
    void SetTouchdownPoints(const VECTOR3& pt1, const VECTOR3& pt2, const VECTOR3& pt3) const;
    /// Adds a mesh by file name (a missing file is no error); returns its index.
    UINT AddMesh(const char* meshname, const VECTOR3* ofs = nullptr) const;
    /// Sets when a mesh is visible (1 external, 2 cockpit, 3 both ...).
    void SetMeshVisibilityMode(UINT idx, WORD mode) const;
    /// Adds a reentry particle stream.
    PSTREAM_HANDLE AddReentryStream(PARTICLESTREAMSPEC* pss) const;

    // Animation
    /// Creates an animation with an initial state; returns its id.
    UINT CreateAnimation(double initial_state) const;
    /// Adds a component to an animation: its transform runs over state0..state1. The
    /// host keeps the transform pointer. Returns the component's handle.
    ANIMATIONCOMPONENT_HANDLE AddAnimationComponent(UINT anim, double state0, double state1,
                                                    MGROUP_TRANSFORM* trans,
                                                    ANIMATIONCOMPONENT_HANDLE parent = nullptr) const;
    /// Sets an animation's state (0 to 1).
    bool SetAnimation(UINT anim, double state) const;

    // Attachments
    /// Creates an attachment point: toparent true for a point by which this vessel is
    /// held, false for a point at which it holds a child.
    ATTACHMENTHANDLE CreateAttachment(bool toparent, const VECTOR3& pos, const VECTOR3& dir,
                                      const VECTOR3& rot, const char* id, bool loose = false) const;
    /// Number of points of one kind.
    DWORD AttachmentCount(bool toparent) const;
    /// A point of one kind by index, or null.
    ATTACHMENTHANDLE GetAttachmentHandle(bool toparent, DWORD i) const;
    /// A point's id.
    const char* GetAttachmentId(ATTACHMENTHANDLE attachment) const;
    /// A point's position, direction and rotation vector in the vessel frame.
    void GetAttachmentParams(ATTACHMENTHANDLE attachment, VECTOR3& pos, VECTOR3& dir, VECTOR3& rot) const;
    /// Moves a point; a child held there follows.
    void SetAttachmentParams(ATTACHMENTHANDLE attachment, const VECTOR3& pos, const VECTOR3& dir,
                             const VECTOR3& rot) const;
    /// The vessel attached at a point (child or parent), or null.
    OBJHANDLE GetAttachmentStatus(ATTACHMENTHANDLE attachment) const;
    /// Attaches a child at one of this vessel's child points by one of its to-parent points.
    bool AttachChild(OBJHANDLE child, ATTACHMENTHANDLE attachment, ATTACHMENTHANDLE child_attachment) const;
    /// Lets go of the child at a point, with a speed along the point's direction (m/s).
    bool DetachChild(ATTACHMENTHANDLE attachment, double vel = 0.0) const;

    // Frames and state
    /// Global position, m.
    void GetGlobalPos(VECTOR3& pos) const;
    /// Global velocity, m/s.
    void GetGlobalVel(VECTOR3& vel) const;
    /// Vessel frame point to global frame.
    void Local2Global(const VECTOR3& local, VECTOR3& global) const;
    /// Global frame point to vessel frame.
    void Global2Local(const VECTOR3& global, VECTOR3& local) const;
    /// Vessel frame direction rotated into the global frame.
    void GlobalRot(const VECTOR3& rloc, VECTOR3& rglob) const;
    /// The attitude: the rotation from the vessel frame to the global frame.
    void GetRotationMatrix(MATRIX3& R) const;
    /// This vessel's position minus an object's position, global frame, m.
    void GetRelativePos(OBJHANDLE hRef, VECTOR3& pos) const;
    /// Switches a navigation mode off.
    bool DeactivateNavmode(int mode);

    // Scenario
    /// Hands a scenario line to the host's standard reader (STATUS, RPOS, ...).
    void ParseScenarioLineEx(char* line, void* status) const;

protected:
    Vessel* vessel;     ///< the host's vessel record
    short flightmodel;  ///< flight model asked for at creation
    short version;      ///< interface version (see Version)
};

/// The vessel interface with callbacks: a vessel module derives from it and
/// overrides what it needs; each callback's base version does the host's standard work.
class OAPIFUNC VESSEL2 : public VESSEL {
public:
    /// Binds the interface to a host vessel with the callback interface (version 1).
    /// No destructor is declared: a vessel module deletes its object as its own class.
    VESSEL2(OBJHANDLE hVessel, int fmodel = 1);

    /// Once at creation: define the vessel. cfg is its class file.
    virtual void clbkSetClassCaps(FILEHANDLE cfg);
    /// Write the vessel's scenario lines; the base writes the standard lines.
    virtual void clbkSaveState(FILEHANDLE scn);
    /// Read the vessel's scenario lines; the base hands each to ParseScenarioLineEx.
    virtual void clbkLoadStateEx(FILEHANDLE scn, void* status);
    /// Set the vessel's state from a status record; the base does nothing.
    virtual void clbkSetStateEx(const void* status);
    /// After every vessel of a scenario exists and is attached.
    virtual void clbkPostCreation();
    /// The vessel gained or lost the input focus.
    virtual void clbkFocusChanged(bool getfocus, OBJHANDLE hNewVessel, OBJHANDLE hOldVessel);
    /// Before the host moves the vessels; simdt contains the time acceleration.
    virtual void clbkPreStep(double simt, double simdt, double mjd);
    /// After the host moved the vessels.
    virtual void clbkPostStep(double simt, double simdt, double mjd);
    /// A recorded event during playback; true when taken.
    virtual bool clbkPlaybackEvent(double simt, double event_t, const char* event_type, const char* event);
    /// The vessel's visual has been made.
    virtual void clbkVisualCreated(VISHANDLE vis, int refcount);
    /// The vessel's visual is about to go.
    virtual void clbkVisualDestroyed(VISHANDLE vis, int refcount);
    /// Draw on the HUD through a device context: never called by the current host
    /// (see VESSEL3::clbkDrawHUD); the base draws the host's standard HUD items.
    virtual void clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, HDC hDC);
    /// The attitude thruster mode changed.
    virtual void clbkRCSMode(int mode);
    /// The aerodynamic control mode changed.
    virtual void clbkADCtrlMode(DWORD mode);
    /// The HUD mode changed.
    virtual void clbkHUDMode(int mode);
    /// A display of the cockpit changed its mode.
    virtual void clbkMFDMode(int mfd, int mode);
    /// A navigation mode was switched on or off.
    virtual void clbkNavMode(int mode, bool active);
    /// A docking port was docked or undocked.
    virtual void clbkDockEvent(int dock, OBJHANDLE mate);
    /// Animate the visual for a frame.
    virtual void clbkAnimate(double simt);
    /// The immediate key state; nonzero: taken.
    virtual int clbkConsumeDirectKey(char* kstate);
    /// A key press or release (down), with the 256-byte key state; nonzero: taken.
    virtual int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate);
    /// Set up the generic cockpit; true when done.
    virtual bool clbkLoadGenericCockpit();
    /// Load 2D panel id; true when done.
    virtual bool clbkLoadPanel(int id);
    /// A mouse event on a 2D panel area; true when taken.
    virtual bool clbkPanelMouseEvent(int id, int event, int mx, int my);
    /// Redraw a 2D panel area; true when drawn.
    virtual bool clbkPanelRedrawEvent(int id, int event, SURFHANDLE surf);
    /// Load virtual cockpit id; true when done.
    virtual bool clbkLoadVC(int id);
    /// A mouse event in the virtual cockpit; true when taken.
    virtual bool clbkVCMouseEvent(int id, int event, VECTOR3& p);
    /// Redraw a virtual cockpit area; true when drawn.
    virtual bool clbkVCRedrawEvent(int id, int event, SURFHANDLE surf);
};

// The SDK's VESSEL3 declares callbacks of the names of VESSEL2's with other parameters
// (the HUD's and two panel callbacks), which hide VESSEL2's on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
/// The current vessel interface (version 2): VESSEL2 with the callbacks the host calls
/// today in place of some older ones, the HUD's above all. No destructor is declared.
class OAPIFUNC VESSEL3 : public VESSEL2 {
public:
    /// Binds the interface to a host vessel with the current callback interface (version 2).
    VESSEL3(OBJHANDLE hVessel, int fmodel = 1);

    /// A mouse event on a 2-D panel area, with the area's context; true when taken.
    virtual bool clbkPanelMouseEvent(int id, int event, int mx, int my, void* context);
    /// Redraw a 2-D panel area, with the area's context; true when drawn.
    virtual bool clbkPanelRedrawEvent(int id, int event, SURFHANDLE surf, void* context);
    /// A message of the host or another module; the base answers 0.
    virtual int clbkGeneric(int msgid = 0, int prm = 0, void* context = nullptr);
    /// Load 2-D panel id into hPanel for a view of viewW x viewH pixels; true when done.
    virtual bool clbkLoadPanel2D(int id, PANELHANDLE hPanel, DWORD viewW, DWORD viewH);
    /// Draw on the HUD: the only HUD callback the current host calls. The base draws the
    /// host's standard HUD items and returns true; an override returns true.
    virtual bool clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp);
    /// Render HUD elements with the default HUD texture; the base renders the standard HUD.
    virtual void clbkRenderHUD(int mode, const HUDPAINTSPEC* hps, SURFHANDLE hDefaultTex);
    /// The force of the Sun's radiation on the vessel (F, N) and where it acts (pos, m),
    /// given the radiation's momentum flux mflux.
    virtual void clbkGetRadiationForce(const VECTOR3& mflux, VECTOR3& F, VECTOR3& pos);
};
#pragma GCC diagnostic pop
