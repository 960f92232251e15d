// classfile.cpp - vessel class files: Config/Vessels/<class>.cfg with "Key = Value"
// lines and an attachment section, read strictly and cached by class name.
#include <fstream>

#include "hostsim/host/internal.h"

namespace hostsim {

using text::EqualNoCase;
using text::ParseDouble;
using text::StartsNoCase;
using text::StripComment;
using text::Trim;
using text::Words;

namespace {

constexpr std::size_t kMaxPointId = 8;  // characters of an attachment point id

std::string FileStem(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

// One point line: "P|C x y z dx dy dz rx ry rz [ID]"; words after the id are ignored.
ClassPoint ParsePoint(const std::string& line, const std::string& where) {
    std::vector<std::string> w = Words(line);
    if (w.empty() || (!EqualNoCase(w[0], "P") && !EqualNoCase(w[0], "C")))
        throw Error(where + ": attachment line must begin with P or C");
    if (w.size() < 10) throw Error(where + ": attachment line needs 9 numbers");
    double n[9];
    for (int i = 0; i < 9; ++i)
        if (!ParseDouble(w[1 + i], n[i])) throw Error(where + ": bad number '" + w[1 + i] + "'");
    ClassPoint p;
    p.toparent = EqualNoCase(w[0], "P");
    p.pos = _V(n[0], n[1], n[2]);
    const std::string problem = internal::PointProblem(p.pos, _V(n[3], n[4], n[5]), _V(n[6], n[7], n[8]));
    if (!problem.empty()) throw Error(where + ": attachment point: " + problem);
    p.dir = _V(n[3], n[4], n[5]);
    p.rot = _V(n[6], n[7], n[8]);
    if (w.size() > 10) {
        if (w[10].size() > kMaxPointId) throw Error(where + ": attachment id longer than 8 characters");
        p.id = w[10];
    }
    return p;
}

}  // namespace

// Keys are matched ignoring case; unknown keys and lines without '=' are ignored. Lines
// end at a NUL byte, as the host reads them. BEGIN_ATTACHMENT and END_ATTACHMENT count
// only at the start of their line; a section without its END_ATTACHMENT is refused.
VesselClass ReadClassFile(const std::string& path) {
    std::vector<std::string> lines;
    if (!text::ReadTextLines(path, lines)) throw Error(path + ": cannot open or read the class file");
    VesselClass c;
    c.name = FileStem(path);
    c.path = path;
    int lineNo = 0;
    int pointsFrom = 0;  // the line of the open section's BEGIN_ATTACHMENT
    bool inPoints = false;
    for (const std::string& raw : lines) {
        ++lineNo;
        std::string where = path + ":" + std::to_string(lineNo);
        std::string line = StripComment(raw);
        if (inPoints) {
            if (StartsNoCase(raw, "END_ATTACHMENT")) inPoints = false;
            else if (!line.empty()) c.points.push_back(ParsePoint(line, where));
            continue;
        }
        if (StartsNoCase(raw, "BEGIN_ATTACHMENT")) {
            inPoints = true;
            pointsFrom = lineNo;
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        if (EqualNoCase(key, "ClassName")) {
            c.name = value;
        } else if (EqualNoCase(key, "Module")) {
            c.module = value;
            c.moduleLine = lineNo;
        } else if (EqualNoCase(key, "MeshName")) {
            c.meshName = value;
        } else if (EqualNoCase(key, "Size") || EqualNoCase(key, "Mass")) {
            double v = 0.0;
            if (!ParseDouble(value, v)) throw Error(where + ": bad number '" + value + "' for " + key);
            (EqualNoCase(key, "Size") ? c.size : c.mass) = v;
        }
    }
    if (inPoints)
        throw Error(path + ":" + std::to_string(pointsFrom) + ": BEGIN_ATTACHMENT without END_ATTACHMENT");
    return c;
}

// Config/Vessels/<name>.cfg under the root first, then each of classDirs.
const VesselClass& World::Class(const std::string& name) {
    auto it = classes_.find(name);
    if (it != classes_.end()) return it->second;
    bool plain = !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                 name != "." && name != "..";
    if (plain) {
        std::vector<std::string> dirs{folders_.root + "/Config/Vessels"};
        dirs.insert(dirs.end(), folders_.classes.begin(), folders_.classes.end());
        for (const std::string& d : dirs) {
            std::string path = d + "/" + name + ".cfg";
            if (std::ifstream(path)) return classes_.emplace(name, ReadClassFile(path)).first->second;
        }
    }
    throw Error("unknown class " + name);
}

}  // namespace hostsim
