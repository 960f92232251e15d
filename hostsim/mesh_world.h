// mesh_world.h - what the mesh generator, the picture scene and their tests read of the
// world and ask of it: vessels and their poses, attachment points, animation components
// and states, and where each mesh group goes. The one place of this code that knows the
// world's members, so that it alone follows when the world's interface changes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "picture.h"
#include "sim.h"

namespace hostsim {

/// One animation component as the module added it, in plain values.
struct RigComponent {
    enum class Kind { Rotate, Translate, Other } kind = Kind::Other;
    UINT anim = 0;
    double s0 = 0.0, s1 = 1.0;  ///< state sub-range
    UINT mesh = 0;
    std::vector<UINT> groups;  ///< the groups it names (empty: moves nothing)
    VECTOR3 ref{0, 0, 0};      ///< rotation: reference point, m
    VECTOR3 axis{0, 0, 0};     ///< rotation: axis
    double angle = 0.0;        ///< rotation: full angle, radians (the float the module gave)
    VECTOR3 shift{0, 0, 0};    ///< translation: full shift, m
    int parent = -1;           ///< index of the parent component in the list, -1 for none
};

/// One attachment point of a vessel, in the vessel frame.
struct PointOfVessel {
    bool toParent = false;
    VECTOR3 pos{0, 0, 0}, dir{0, 0, 1}, rot{0, 1, 0};
    std::string id;
};

/// Where a vessel is: global position (m) and attitude (vessel frame to global).
struct VesselPose {
    VECTOR3 pos{0, 0, 0};
    MATRIX3 rot{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

/// Empties the world (vessels, time) and points it at a root (Config/) and a module folder.
void ResetWorld(World& w, const std::string& root, const std::string& moduleDir);
/// Creates a vessel of a class as the host does (module, class caps, class file); throws Error.
Vessel& AddVessel(World& w, const std::string& name, const std::string& className);
/// Puts a free vessel on a circular orbit round the Earth (altitude m, inclination degrees).
void PlaceInOrbit(World& w, Vessel& v, double altitude, double inclination);
/// Every vessel in index order.
std::vector<Vessel*> VesselsOf(const World& w);
/// The vessel with a name (ignoring case), or null.
Vessel* VesselNamed(const World& w, const std::string& name);
/// A vessel's name.
const std::string& NameOf(const Vessel& v);
/// The mesh names a vessel has (AddMesh or the class file's MeshName), by mesh index.
std::vector<std::string> MeshNamesOf(const Vessel& v);
/// A vessel's pose.
VesselPose PoseOf(const Vessel& v);

/// A vessel's animation components in the order they were added.
std::vector<RigComponent> RigComponentsOf(const Vessel& v);
/// How many animations a vessel has.
std::size_t AnimationCountOf(const Vessel& v);
/// Sets one animation's state as SetAnimation does (an unknown animation is ignored).
void SetAnimationState(Vessel& v, UINT anim, double state);
/// Where a mesh group's points go for the present animation states (the world's own rule).
GroupTransform GroupPlacementOf(const World& w, const Vessel& v, UINT mesh, UINT group);

/// A vessel's attachment points: its points to a parent first, then its child points,
/// each in index order.
std::vector<PointOfVessel> PointsOf(const Vessel& v);
/// Attaches child to parent at the given child point and to-parent point indices by the
/// host's rules; false when refused.
bool AttachAtPoints(World& w, Vessel& parent, int childPoint, Vessel& child, int parentPoint);

/// The Sun's and the Earth's global positions (m) and the Earth's radius (m).
VECTOR3 SunPosition(const World& w);
VECTOR3 EarthPosition(const World& w);
double EarthRadius(const World& w);

/// Finds a loaded mesh by the name a vessel gave it (AddMesh, MeshName), or null.
using MeshFinder = std::function<const LoadedMesh*(const std::string& meshName)>;
/// The picture scene of the given vessels (every vessel when the list is empty): each
/// vessel's meshes that find knows, every group placed by its present animation states
/// and the vessel's pose; a vessel with none of them as a mark; the Sun's direction and
/// the Earth.
Scene SceneOfWorld(const World& w, const std::vector<Vessel*>& vessels, const MeshFinder& find);

}  // namespace hostsim
