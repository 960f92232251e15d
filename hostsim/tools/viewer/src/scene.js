// scene.js - the 3-D view of a loaded run: the vessels' meshes posed by their rigs, the
// Earth, the Sun's light and direction, and an orbit camera that follows a vessel. The
// scene's origin floats: it is the followed vessel's position (or where following was
// switched off), so that what is near the camera keeps its precision.
import {
  AmbientLight, ArrowHelper, BufferAttribute, BufferGeometry, Color, DataTexture, DirectionalLight, Group,
  Matrix4, Mesh, MeshBasicMaterial, MeshLambertMaterial, MeshPhongMaterial, NearestFilter, Object3D,
  OctahedronGeometry, PerspectiveCamera, Quaternion, RepeatWrapping, RGBAFormat, Scene, SphereGeometry,
  SRGBColorSpace, UnsignedByteType, Vector3, WebGLRenderer,
} from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';

import { RigPose, vesselMatrix } from './rig.js';
import { blendPoint, blendValue, locate, newPose, presentAt, vesselAt } from './timeline.js';

const kBackground = 0x05070d;  // space
const kEarthColour = 0x2f64a8;
const kSunColour = 0xffd23f;
const kSunLight = 3.0;        // directional light intensity in full sunlight
const kAmbient = 0.12;        // ambient light intensity: the night side stays dark
const kMinView = 10;          // m, smallest radius the camera frames
const kEarthSegments = 256;   // around the Earth's sphere: a smooth horizon from low orbit
const kMarkColour = 0xd8dde8;  // the centre mark of a vessel without a drawn mesh
const kMarkSize = 0.03;        // its radius, a share of the view's radius

function geometry(group) {
  const g = new BufferGeometry();
  g.setAttribute('position', new BufferAttribute(Float32Array.from(group.vertices), 3));
  g.setIndex(new BufferAttribute(group.triangles, 1));
  if (group.normals) g.setAttribute('normal', new BufferAttribute(Float32Array.from(group.normals), 3));
  else g.computeVertexNormals();
  if (group.uvs) g.setAttribute('uv', new BufferAttribute(Float32Array.from(group.uvs), 2));
  return g;
}

// A mesh's texture (load.js): each texel its own colour, as hostsim's pictures read it;
// coordinates past 0..1 wrap. Its rows top first stand where v = 0 is, as in the host.
function texture(t) {
  const tex = new DataTexture(t.rgba, t.width, t.height, RGBAFormat, UnsignedByteType);
  tex.colorSpace = SRGBColorSpace;  // the texels are colours as shown, as an image's are
  tex.magFilter = NearestFilter;
  tex.minFilter = NearestFilter;
  tex.wrapS = RepeatWrapping;
  tex.wrapT = RepeatWrapping;
  tex.needsUpdate = true;
  return tex;
}

// A group's look: its material (null: the host's default white), times its texture's
// colour where it has one (map). A mesh file's colours are colours as shown (sRGB), as
// its textures' texels are; the library lights in linear terms and converts them.
function material(spec, map) {
  if (!spec) return new MeshPhongMaterial({ color: 0xffffff, map });
  const rgb = (c) => new Color().setRGB(c[0], c[1], c[2], SRGBColorSpace);
  return new MeshPhongMaterial({
    map,
    color: rgb(spec.diffuse),
    opacity: spec.diffuse[3],
    transparent: spec.diffuse[3] < 1,
    specular: rgb(spec.specular),
    shininess: spec.power,
    emissive: rgb(spec.emissive),
  });
}

// Adds the light of space to a scene: a faint ambient light and the Sun's, whose
// direction and strength show() sets. Returns the Sun's light.
function addLights(scene) {
  const sun = new DirectionalLight(0xffffff, kSunLight);
  sun.target = new Object3D();  // stays at the origin
  scene.add(new AmbientLight(0xffffff, kAmbient), sun, sun.target);
  return sun;
}

/** The view of a run (load.js) drawn into a canvas inside container. */
export class RunScene {
  constructor(run, container) {
    this.run = run;
    this.renderer = new WebGLRenderer({ antialias: true, logarithmicDepthBuffer: true });
    this.renderer.setPixelRatio(window.devicePixelRatio);
    this.renderer.setClearColor(kBackground);
    this.renderer.autoClear = false;  // render() draws two scenes into one picture
    container.appendChild(this.renderer.domElement);
    this.container = container;

    this.camera = new PerspectiveCamera(45, 1, 0.05, 1e9);
    // The Earth in a scene of its own: its day side stays lit while the vessels are in
    // its shadow, where their Sun's light fades.
    this.earthScene = new Scene();
    this.earthSun = addLights(this.earthScene);
    this.earth = new Mesh(new SphereGeometry(run.earth.radius, kEarthSegments, kEarthSegments / 2),
      new MeshLambertMaterial({ color: kEarthColour }));
    this.earthScene.add(this.earth);
    this.scene = new Scene();
    this.sunLight = addLights(this.scene);
    this.sunArrow = new ArrowHelper(new Vector3(1, 0, 0), new Vector3(), 1, kSunColour);
    this.scene.add(this.sunArrow);

    // Each mesh's geometries (null for a group not drawn) and each group's look, shared
    // by the vessels that show it: one material per material and texture drawn with it (a
    // group shows its texture only with texture coordinates and a texture that was read).
    const meshes = run.meshes.map((mesh) => {
      const textures = mesh.textures.map((t) => t && texture(t));
      const looks = new Map();
      return {
        geometries: mesh.groups.map((g) => (g.hidden || g.triangles.length === 0 ? null : geometry(g))),
        looks: mesh.groups.map((g) => {
          const t = g.uvs && g.texture > 0 && textures[g.texture - 1] ? g.texture : 0;
          const key = `${g.material} ${t}`;
          if (!looks.has(key)) looks.set(key, material(mesh.materials[g.material - 1] ?? null, t ? textures[t - 1] : null));
          return looks.get(key);
        }),
      };
    });
    this.vessels = run.vessels.map((v) => this.buildVessel(v, meshes));
    this.follow = run.focus;  // vessel index, or -1: the origin stays where it was
    this.viewTurn = new Quaternion();  // the scenes' turn that keeps the followed local vertical
    this.origin = new Vector3();
    this.time = run.times[0];
    // The samples the view is framed at: the first and the last with the focus vessel there.
    const there = run.vessels[run.focus].present;
    this.framing = [there.indexOf(true), there.lastIndexOf(true)];
    this.viewRadius = this.measure();
    for (const ves of this.vessels) ves.mark?.scale.setScalar(kMarkSize * this.viewRadius);
    this.placeCamera();
    // OrbitControls turns the camera about its up direction, which placeCamera has set.
    this.controls = new OrbitControls(this.camera, this.renderer.domElement);
    this.resize();
    new ResizeObserver(() => this.resize()).observe(container);
  }

  // One vessel's objects: a group per vessel, a mesh per drawn mesh group.
  buildVessel(v, meshes) {
    const root = new Group();
    root.matrixAutoUpdate = false;
    const parts = [];
    v.meshes.forEach((mi, slot) => {
      const { geometries, looks } = meshes[mi];
      geometries.forEach((shape, gi) => {
        if (!shape) return;
        const obj = new Mesh(shape, looks[gi]);
        obj.matrixAutoUpdate = false;
        root.add(obj);
        parts.push({ obj, slot, group: gi });
      });
    });
    // A vessel with nothing to draw shows a mark at its centre.
    let mark = null;
    if (parts.length === 0) {
      mark = new Mesh(new OctahedronGeometry(1), new MeshBasicMaterial({ color: kMarkColour, wireframe: true }));
      root.add(mark);
    }
    this.scene.add(root);
    const rig = new RigPose(v);
    return { v, root, parts, mark, moving: parts.filter((p) => rig.moves(p.slot, p.group)), rig, pose: newPose(v) };
  }

  // The radius about the followed vessel that holds every vessel's drawn groups and
  // centre, at the framing samples (m).
  measure() {
    const run = this.run;
    let radius = kMinView;
    const p = new Vector3();
    const m = new Matrix4();
    const place = new Matrix4();
    const focus = new Vector3();
    for (const i of this.framing) {
      blendPoint(run.vessels[run.focus].pos, { i, w: 0 }, focus);
      for (const ves of this.vessels) {
        if (!vesselAt(ves.v, { i, w: 0 }, ves.pose).present) continue;
        ves.rig.update(ves.pose.states);
        vesselMatrix(ves.pose.rot, ves.pose.pos, focus, place);
        radius = Math.max(radius, p.setFromMatrixPosition(place).length());
        for (const { slot, group } of ves.parts) {
          ves.rig.groupMatrix(slot, group, m).premultiply(place);
          const verts = run.meshes[ves.v.meshes[slot]].groups[group].vertices;
          for (let k = 0; k < verts.length; k += 3) radius = Math.max(radius, p.fromArray(verts, k).applyMatrix4(m).length());
        }
      }
    }
    return radius;
  }

  // Frames the vessels from the sunlit side, a little above the followed vessel's
  // horizon, the Earth below, at the first framing sample.
  placeCamera() {
    const run = this.run;
    const at = { i: this.framing[0], w: 0 };
    const focus = blendPoint(run.vessels[run.focus].pos, at, new Vector3());
    const up = focus.clone().sub(run.earth.centre).normalize();
    if (up.lengthSq() === 0) up.set(0, 1, 0);
    const level = blendPoint(run.sun, at, new Vector3()).sub(focus).projectOnPlane(up);
    if (level.lengthSq() === 0) level.set(1, 0, 0).projectOnPlane(up);
    if (level.lengthSq() === 0) level.set(0, 0, 1);
    this.camera.up.copy(up);
    this.frameUp = up;  // the local vertical the view keeps while it follows a vessel
    this.camera.position.copy(level.normalize().addScaledVector(up, 0.3).normalize().multiplyScalar(2.8 * this.viewRadius));
    this.camera.lookAt(0, 0, 0);
  }

  /** Follows vessel index k (-1: none; the origin then stays where it is). */
  setFollow(k) {
    if (k >= 0) {
      // Keep the camera's offset from its target, the target on the new vessel.
      this.camera.position.sub(this.controls.target);
      this.controls.target.set(0, 0, 0);
    }
    this.follow = k;
    this.show(this.time);
  }

  resize() {
    const w = Math.max(1, this.container.clientWidth);
    const h = Math.max(1, this.container.clientHeight);
    this.renderer.setSize(w, h);
    this.camera.aspect = w / h;
    this.camera.updateProjectionMatrix();
    if (this.onResize) this.onResize();
  }

  /** Poses everything for simulation time t (s). */
  show(t) {
    const run = this.run;
    this.time = t;
    const at = locate(run.times, t);
    for (const ves of this.vessels) vesselAt(ves.v, at, ves.pose);
    // A followed vessel that is not there leaves the origin where it was.
    if (this.follow >= 0 && this.vessels[this.follow].pose.present) this.origin.copy(this.vessels[this.follow].pose.pos);
    for (const ves of this.vessels) {
      ves.root.visible = ves.pose.present;
      if (!ves.pose.present) continue;
      vesselMatrix(ves.pose.rot, ves.pose.pos, this.origin, ves.root.matrix);
      ves.rig.update(ves.pose.states);
      for (const { obj, slot, group } of ves.moving) ves.rig.groupMatrix(slot, group, obj.matrix);
    }
    this.earth.position.subVectors(run.earth.centre, this.origin);
    // While following, the view turns with the followed vessel's local vertical, so that
    // the Earth stays below it as it goes round its orbit; both scenes turn alike.
    if (this.follow >= 0 && this.vessels[this.follow].pose.present) {
      const up = this.origin.clone().sub(run.earth.centre).normalize();
      if (up.lengthSq() > 0) this.viewTurn.setFromUnitVectors(up, this.frameUp);
    }
    this.scene.quaternion.copy(this.viewTurn);
    this.earthScene.quaternion.copy(this.viewTurn);
    // The Sun's direction and arrow at the focus vessel, or at the origin while it is not there.
    const focusPose = this.vessels[run.focus].pose;
    const here = focusPose.present ? focusPose.pos : this.origin;
    const focus = here.clone().sub(this.origin);
    const sunDir = blendPoint(run.sun, at, new Vector3()).sub(here).normalize();
    this.sunLight.position.copy(sunDir).multiplyScalar(1000);
    this.earthSun.position.copy(sunDir).multiplyScalar(1000);
    // Full light while the first array segment is gone.
    const litAt = run.arrays.length > 0 ? presentAt(run.arrays[0].present, at) : null;
    const lit = litAt ? blendValue(run.arrays[0].sunlit, litAt) : 1;
    this.sunLight.intensity = kSunLight * lit;
    this.sunArrow.position.copy(focus);
    this.sunArrow.setDirection(sunDir);
    this.sunArrow.setLength(0.8 * this.viewRadius, 0.12 * this.viewRadius, 0.05 * this.viewRadius);
  }

  /** Draws the Earth, then the vessels and the Sun's arrow over it (one depth buffer). */
  render() {
    this.renderer.clear();
    this.renderer.render(this.earthScene, this.camera);
    this.renderer.render(this.scene, this.camera);
  }

  /**
   * The screen rectangle (CSS pixels of the page) around the drawn groups of vessel k's
   * mesh slot m as now shown, clipped to the canvas; null when none is in front.
   */
  screenRect(k, m, groups) {
    this.scene.updateMatrixWorld();  // as the next render() will
    const box = { x0: Infinity, y0: Infinity, x1: -Infinity, y1: -Infinity };
    const p = new Vector3();
    if (!this.vessels[k].pose.present) return null;
    for (const { obj, slot, group } of this.vessels[k].parts) {
      if (slot !== m || !groups.includes(group)) continue;
      const pos = obj.geometry.getAttribute('position');
      for (let i = 0; i < pos.count; ++i) {
        p.fromBufferAttribute(pos, i).applyMatrix4(obj.matrixWorld).project(this.camera);
        if (p.z < -1 || p.z > 1) continue;
        box.x0 = Math.min(box.x0, p.x); box.x1 = Math.max(box.x1, p.x);
        box.y0 = Math.min(box.y0, p.y); box.y1 = Math.max(box.y1, p.y);
      }
    }
    if (box.x0 > box.x1) return null;
    const r = this.renderer.domElement.getBoundingClientRect();
    const clip = (v) => Math.min(1, Math.max(-1, v));
    const left = r.left + (clip(box.x0) + 1) / 2 * r.width;
    const right = r.left + (clip(box.x1) + 1) / 2 * r.width;
    const top = r.top + (1 - clip(box.y1)) / 2 * r.height;
    const bottom = r.top + (1 - clip(box.y0)) / 2 * r.height;
    return { left, top, width: right - left, height: bottom - top };
  }
}
