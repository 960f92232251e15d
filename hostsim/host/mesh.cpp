// mesh.cpp - the host's text mesh format: a strict reader over a memory buffer that
// names file and line in every error, and the writer of the same format; where a
// vessel's meshes are found, and the check that they hold the groups its rig moves.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "hostsim/host/internal.h"
#include "hostsim/host/mesh.h"

namespace hostsim {

using text::Format;
using text::ParseDouble;
using text::ParseInt;
using text::Trim;
using text::Words;

namespace {

/// The text's lines, trimmed, each with its line number; blank lines are left out.
class MeshLines {
public:
    // Splits the whole buffer up front. Blank lines still raise the line number though they are
    // not stored, so for "A\n\nB" the entries are A at 1 and B at 3, and errors point at the real
    // place in the file. A newline at the very end adds no further line, because the loop stops
    // once begin reaches size.
    MeshLines(const char* data, std::size_t size, std::string name) : name_(std::move(name)) {
        int number = 0;
        std::size_t begin = 0;
        while (begin < size) {
            std::size_t end = begin;
            while (end < size && data[end] != '\n') ++end;
            ++number;
            std::string line = Trim(std::string(data + begin, end - begin));
            if (!line.empty()) lines_.push_back({std::move(line), number});
            begin = end + 1;
        }
        lastLine_ = std::max(number, 1);
    }

    bool AtEnd() const { return next_ >= lines_.size(); }
    /// Lines not read yet: the most that any count in the text can still fill.
    std::size_t Remaining() const { return lines_.size() - next_; }
    /// The next line; throws at the end of the text, saying what was expected there.
    const std::string& Next(const std::string& expected) {
        // This error uses the last line of the text, trailing blank ones included, and not the
        // line taken last, because the missing line belongs at the end.
        if (AtEnd()) throw Error(Format("%s:%d: the file ends where %s is expected", name_.c_str(), lastLine_, expected.c_str()));
        // Set before the line is handed out, so that a Fail raised while the caller parses it
        // names that line. The returned reference stays valid for the life of the reader, since
        // the stored lines do not change after construction.
        current_ = lines_[next_].number;
        return lines_[next_++].text;
    }
    /// The next line without taking it, or null at the end.
    const std::string* Peek() const { return AtEnd() ? nullptr : &lines_[next_].text; }
    /// The number of the line taken last.
    int Line() const { return current_; }
    /// An error at the line taken last.
    Error Fail(const std::string& message) const {
        return Error(name_ + ":" + std::to_string(current_) + ": " + message);
    }

private:
    struct Entry {
        std::string text;
        int number;
    };
    std::string name_;
    std::vector<Entry> lines_;
    std::size_t next_ = 0;
    int current_ = 0;
    int lastLine_ = 0;
};

/// The first word of a line and the rest, trimmed.
std::pair<std::string, std::string> Keyword(const std::string& line) {
    // Lines arrive already trimmed, so the first blank found ends the first word. A line of one
    // word gives an empty rest, which callers test to refuse a missing value or to insist on a
    // bare keyword.
    std::size_t space = line.find_first_of(" \t");
    if (space == std::string::npos) return {line, ""};
    return {line.substr(0, space), Trim(line.substr(space))};
}

/// A count after a keyword ("GROUPS 3"): a whole number from 0 up to what the rest of the
/// text can fill with one line per item.
std::size_t Count(MeshLines& in, const std::string& value, const char* what, std::size_t linesPerItem = 1) {
    int n = 0;
    if (!ParseInt(value, n) || n < 0) throw in.Fail(std::string("bad ") + what + " count '" + value + "'");
    // Guards the reserve and resize calls that follow against a huge declared count. Dividing the
    // remaining lines, instead of multiplying the count, cannot overflow: with 17 lines left and 6
    // lines per item the limit is 17 / 6 = 2, so a count of 3 is refused here.
    if (static_cast<std::size_t>(n) > in.Remaining() / linesPerItem)
        throw in.Fail(Format("%d %s declared, but the file has only %zu more lines", n, what, in.Remaining()));
    return static_cast<std::size_t>(n);
}

/// A line of exactly `count` numbers (or `count + 1` when extra is allowed).
std::vector<double> Numbers(MeshLines& in, const std::string& line, std::size_t count, bool extra,
                            const char* what) {
    std::vector<std::string> words = Words(line);
    if (words.size() != count && !(extra && words.size() == count + 1))
        throw in.Fail(Format("%s needs %zu numbers, has %zu", what, count, words.size()));
    // The result keeps the size of the line, so a caller that allows the extra number learns from
    // the size whether it was given.
    std::vector<double> out(words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        if (!ParseDouble(words[i], out[i])) throw in.Fail(std::string("bad number '") + words[i] + "' in " + what);
    return out;
}

/// "FLAG f": decimal, or hexadecimal with 0x.
unsigned ParseFlags(MeshLines& in, const std::string& value) {
    std::string digits = value;
    int base = 10;
    // The prefix counts only when something follows it. A bare "0x" stays in base 10, where the
    // 'x' is not a digit, and so fails as a bad value.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits = digits.substr(2);
        base = 16;
    }
    bool ok = !digits.empty() && digits.size() <= 8;
    unsigned long v = 0;
    // Builds the value digit by digit: "0x1A" gives 1, then 1 * 16 + 10 = 26. A bad character only
    // clears ok and the loop goes on; the error is thrown once, after it, with the value as
    // written in the file.
    for (char c : digits) {
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
                    ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                    : -1;
        if (d < 0) ok = false;
        else v = v * static_cast<unsigned long>(base) + static_cast<unsigned long>(d);
    }
    if (!ok || v > 0xFFFFFFFFul) throw in.Fail("bad FLAG value '" + value + "'");
    return static_cast<unsigned>(v);
}

/// Where a group names a material or texture, for the check once the lists are read.
struct ListUse {
    // The index is as written in the file or inherited, and line is 0 when the group has no line
    // of its own for it.
    int index;
    int line;
};

// The number of fields alone tells the layout: 3 is a position, 5 adds texture coordinates, 6 adds
// a normal, 8 adds both. The group's first vertex fixes the layout in g, and the later ones must
// match it, because the flags are kept per group and not per vertex.
MeshVertex ParseVertex(MeshLines& in, const std::string& line, MeshGroup& g, bool first) {
    std::vector<std::string> words = Words(line);
    std::size_t n = words.size();
    if (n != 3 && n != 5 && n != 6 && n != 8)
        throw in.Fail(Format("vertex line needs 3, 5, 6 or 8 numbers (x y z [nx ny nz] [u v]), has %zu", n));
    if (first) {
        g.hasNormals = n >= 6;
        g.hasUv = n == 5 || n == 8;
    } else if (g.hasNormals != (n >= 6) || g.hasUv != (n == 5 || n == 8)) {
        throw in.Fail("vertex line has other fields than the group's first vertex");
    }
    // Eight slots are enough because the field count was checked above. Only the first n are
    // filled, and the flags, which agree with n by now, keep the code below from reading the
    // others.
    double v[8];
    for (std::size_t i = 0; i < n; ++i)
        if (!ParseDouble(words[i], v[i])) throw in.Fail("bad number '" + words[i] + "' in vertex line");
    MeshVertex out;
    out.pos = _V(v[0], v[1], v[2]);
    // Index of the first texture coordinate: 3 right after the position in a line of 5, or 6 after
    // the normal in a line of 8.
    std::size_t k = 3;
    if (g.hasNormals) {
        out.normal = _V(v[3], v[4], v[5]);
        k = 6;
    }
    if (g.hasUv) {
        out.u = v[k];
        out.v = v[k + 1];
    }
    return out;
}

// Indices are local to the group and run from 0 to nv - 1, so a group with no vertices can hold no
// triangles. The check here lets later code index the group's vertices without testing again.
std::array<int, 3> ParseTriangle(MeshLines& in, const std::string& line, std::size_t nv) {
    std::vector<std::string> words = Words(line);
    if (words.size() != 3) throw in.Fail(Format("triangle line needs 3 vertex indices, has %zu", words.size()));
    std::array<int, 3> t{};
    for (int i = 0; i < 3; ++i) {
        if (!ParseInt(words[i], t[i]) || t[i] < 0) throw in.Fail("bad vertex index '" + words[i] + "'");
        if (static_cast<std::size_t>(t[i]) >= nv)
            throw in.Fail(Format("vertex index %d out of range (the group has %zu vertices)", t[i], nv));
    }
    return t;
}

/// One group spec: its optional lines up to GEOM, then the vertices and triangles.
MeshGroup ParseGroup(MeshLines& in, int previousMaterial, ListUse& material, ListUse& texture) {
    MeshGroup g;
    // A group without a MATERIAL line takes over the previous group's material, while the texture
    // is not inherited and starts at 0 in each group.
    g.material = previousMaterial;
    material = {previousMaterial, 0};
    texture = {0, 0};
    for (;;) {
        auto [key, value] = Keyword(in.Next("a group line"));
        // GEOM ends the header, so the optional lines must come before it, in whatever order. When
        // one of them is repeated, the last value wins.
        if (key == "GEOM") {
            std::vector<std::string> w = Words(value);
            if (w.size() != 2) throw in.Fail("GEOM needs a vertex count and a triangle count");
            std::size_t nv = Count(in, w[0], "vertices");
            std::size_t nt = Count(in, w[1], "triangles");
            // Each count passed its own check, but both draw on the same lines. With 10 lines
            // left, "GEOM 8 5" passes twice and is stopped here, as 13 lines are needed.
            if (nv + nt > in.Remaining())
                throw in.Fail(Format("%zu vertices and %zu triangles declared, but the file has only %zu more lines",
                                     nv, nt, in.Remaining()));
            g.vertices.reserve(nv);
            // The first vertex is flagged so that it sets the group's layout for the rest.
            for (std::size_t i = 0; i < nv; ++i) g.vertices.push_back(ParseVertex(in, in.Next("a vertex line"), g, i == 0));
            g.triangles.reserve(nt);
            for (std::size_t i = 0; i < nt; ++i) g.triangles.push_back(ParseTriangle(in, in.Next("a triangle line"), nv));
            return g;
        }
        if (key == "LABEL") {
            if (value.empty()) throw in.Fail("LABEL needs a word");
            g.label = value;
        } else if (key == "MATERIAL" || key == "TEXTURE") {
            int i = 0;
            // Only the sign can be checked here, since the material and texture lists come after
            // the groups. The index and its line are kept in a ListUse for ParseMesh to check at
            // the end.
            if (!ParseInt(value, i) || i < 0) throw in.Fail("bad " + key + " index '" + value + "'");
            (key == "MATERIAL" ? g.material : g.texture) = i;
            (key == "MATERIAL" ? material : texture) = {i, in.Line()};
        } else if (key == "TEXWRAP") {
            if (value != "U" && value != "V" && value != "UV") throw in.Fail("TEXWRAP must be U, V or UV");
            g.texwrap = value;
        } else if (key == "NONORMAL" && value.empty()) {
            // With anything after the keyword this branch is not taken, and the line is refused as
            // an unknown group line.
            g.nonormal = true;
        } else if (key == "FLAG") {
            g.flags = ParseFlags(in, value);
        } else {
            throw in.Fail("unknown group line '" + key + "'");
        }
    }
}

/// A material spec: "MATERIAL name" and four colour lines (the specular one may add a power).
MeshMaterial ParseMaterial(MeshLines& in, const std::string& listed) {
    auto [key, name] = Keyword(in.Next("a material spec"));
    if (key != "MATERIAL") throw in.Fail("expected 'MATERIAL " + listed + "'");
    // Specs must follow in the same order as the name list, since groups refer to materials by
    // position and not by name.
    if (name != listed) throw in.Fail("material spec '" + name + "' where the list names '" + listed + "'");
    MeshMaterial m;
    m.name = name;
    // Reads one colour line and, when a fifth number is allowed and present, stores it in m.power
    // on the side. Each call takes the next line, so the four calls below must stay in file order.
    auto colour = [&](const char* what, bool power) {
        std::vector<double> v = Numbers(in, in.Next(std::string("the ") + what + " colour"), 4, power, what);
        if (v.size() == 5) m.power = v[4];
        return MeshColour{v[0], v[1], v[2], v[3]};
    };
    m.diffuse = colour("diffuse", false);
    m.ambient = colour("ambient", false);
    m.specular = colour("specular", true);
    m.emissive = colour("emissive", false);
    return m;
}

/// A "KEY n" line.
std::size_t Section(MeshLines& in, const char* key, const char* what, std::size_t linesPerItem = 1) {
    // Sections have a fixed order, and a different keyword is an error and not a skipped section.
    // An empty section still needs its line with a count of 0.
    auto [k, value] = Keyword(in.Next(std::string("'") + key + " n'"));
    if (k != key) throw in.Fail(std::string("expected '") + key + " n', found '" + k + "'");
    return Count(in, value, what, linesPerItem);
}

}  // namespace

Mesh ParseMesh(const char* data, std::size_t size, const std::string& name) {
    MeshLines in(data, size, name);
    if (in.Next("the header MSHX1") != "MSHX1") throw in.Fail("not a text mesh: the first line must be MSHX1");
    Mesh mesh;
    // One line per item is a safe lower bound here, because even an empty group needs its GEOM
    // line.
    std::size_t ngroups = Section(in, "GROUPS", "groups");
    std::vector<ListUse> materialUse(ngroups), textureUse(ngroups);
    mesh.groups.reserve(ngroups);
    for (std::size_t i = 0; i < ngroups; ++i) {
        // Taken from the parsed group, so an inherited material carries on: if group 0 names 2 and
        // groups 1 and 2 name none, all three get 2.
        int previous = i == 0 ? 0 : mesh.groups.back().material;
        mesh.groups.push_back(ParseGroup(in, previous, materialUse[i], textureUse[i]));
    }

    std::size_t nmat = Section(in, "MATERIALS", "materials", 6);  // a name and a five-line spec each
    std::vector<std::string> names;
    for (std::size_t i = 0; i < nmat; ++i) names.push_back(in.Next("a material name"));
    // All names come first and then all specs, hence two loops.
    for (const std::string& listed : names) mesh.materials.push_back(ParseMaterial(in, listed));

    std::size_t ntex = Section(in, "TEXTURES", "textures");
    for (std::size_t i = 0; i < ntex; ++i) mesh.textures.push_back(in.Next("a texture name"));
    if (!in.AtEnd()) {
        // Takes the surplus line only so that Fail reports its number. It cannot throw, as the end
        // has just been ruled out.
        in.Next("");
        throw in.Fail("unexpected line after the texture list");
    }

    auto check = [&](const std::vector<ListUse>& uses, std::size_t count, const char* what) {
        for (std::size_t g = 0; g < uses.size(); ++g) {
            // Indices count from 1, with 0 meaning none, so count itself is valid: with 2
            // materials, 0, 1 and 2 pass and 3 fails.
            if (uses[g].index >= 0 && static_cast<std::size_t>(uses[g].index) <= count) continue;
            throw Error(Format("%s:%d: group %zu names %s %d, but the mesh has %zu", name.c_str(), uses[g].line, g,
                               what, uses[g].index, count));
        }
    };
    check(materialUse, nmat, "material");
    check(textureUse, ntex, "texture");
    return mesh;
}

Mesh ReadMeshFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw Error("cannot open mesh file " + path);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) throw Error("cannot read mesh file " + path);
    // The path doubles as the name that starts each "file:line" error.
    return ParseMesh(text.data(), text.size(), path);
}

namespace {

/// A number with at most six decimals, trailing zeros left out, never "-0".
std::string Num(double v) {
    std::string s = Format("%.6f", v);
    std::size_t dot = s.find('.');
    if (dot != std::string::npos) {
        // The search stops at the point at the latest, so zeros of the whole part survive:
        // "100.000000" becomes "100", and "1.500000" becomes "1.5".
        std::size_t last = s.find_last_not_of('0');
        s.erase(last == dot ? dot : last + 1);
    }
    // A tiny negative such as -0.0000001 prints as "-0.000000" and is cut to "-0", which would
    // differ from a plain zero in the written text.
    return s == "-0" ? "0" : s;
}

std::string Colour(const MeshColour& c) { return Num(c[0]) + " " + Num(c[1]) + " " + Num(c[2]) + " " + Num(c[3]); }

}  // namespace

// Writes the sections in the fixed order that ParseMesh demands. Names of materials and textures
// must not be empty, because the reader drops blank lines and would then find fewer names than the
// count says.
std::string FormatMesh(const Mesh& mesh) {
    std::ostringstream out;
    out << "MSHX1\nGROUPS " << mesh.groups.size() << "\n";
    for (const MeshGroup& g : mesh.groups) {
        if (!g.label.empty()) out << "LABEL " << g.label << "\n";
        // Both are written even when 0. Leaving out a material of 0 would make the reader take
        // over the previous group's.
        out << "MATERIAL " << g.material << "\nTEXTURE " << g.texture << "\n";
        if (!g.texwrap.empty()) out << "TEXWRAP " << g.texwrap << "\n";
        if (g.nonormal) out << "NONORMAL\n";
        if (g.flags) out << "FLAG " << g.flags << "\n";
        out << "GEOM " << g.vertices.size() << " " << g.triangles.size() << "\n";
        for (const MeshVertex& v : g.vertices) {
            out << Num(v.pos.x) << " " << Num(v.pos.y) << " " << Num(v.pos.z);
            // The group's flags decide the fields, not the values, so each vertex line of a group
            // has the same number of fields, as ParseVertex requires.
            if (g.hasNormals) out << " " << Num(v.normal.x) << " " << Num(v.normal.y) << " " << Num(v.normal.z);
            if (g.hasUv) out << " " << Num(v.u) << " " << Num(v.v);
            out << "\n";
        }
        for (const auto& t : g.triangles) out << t[0] << " " << t[1] << " " << t[2] << "\n";
    }
    out << "MATERIALS " << mesh.materials.size() << "\n";
    for (const MeshMaterial& m : mesh.materials) out << m.name << "\n";
    // The specular line gets its power each time, even 0, which reads back the same as a line
    // without one.
    for (const MeshMaterial& m : mesh.materials) {
        out << "MATERIAL " << m.name << "\n" << Colour(m.diffuse) << "\n" << Colour(m.ambient) << "\n"
            << Colour(m.specular) << " " << Num(m.power) << "\n" << Colour(m.emissive) << "\n";
    }
    out << "TEXTURES " << mesh.textures.size() << "\n";
    for (const std::string& t : mesh.textures) out << t << "\n";
    return out.str();
}

// --- where a vessel's meshes come from -------------------------------------------------------

std::string FindFileBelow(const std::string& folder, const std::string& relative) {
    namespace fs = std::filesystem;
    // Filesystem errors go into ec instead of being thrown, so an unreadable or missing folder
    // ends as "not found".
    std::error_code ec;
    fs::path at(folder);
    std::size_t begin = 0;
    // Walks the path part by part. The end of the text acts as a last separator, and the step past
    // it ends the loop. Empty parts, as from "a//b", are skipped.
    while (begin <= relative.size()) {
        std::size_t end = relative.find('/', begin);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(begin, end - begin);
        begin = end + 1;
        if (part.empty() || part == ".") continue;
        // The exact spelling wins over a match that ignores case. The choice is final for that
        // part: if "Ship" exists but lacks the file, a sibling "ship" is not tried.
        if (fs::exists(at / part, ec)) {
            at /= part;
            continue;
        }
        fs::path match;
        // When several entries differ only in case, the first one the directory listing yields is
        // taken, and that order is not specified.
        for (fs::directory_iterator it(at, ec), stop; !ec && it != stop; it.increment(ec)) {
            if (text::EqualNoCase(it->path().filename().string(), part)) {
                match = it->path();
                break;
            }
        }
        if (match.empty()) return "";
        // The entry's path already starts with the folder searched, so it replaces at and is not
        // appended to it.
        at = match;
    }
    // A folder that bears the wanted name does not count, nor does an empty relative path, which
    // leaves at on the starting folder.
    return fs::is_regular_file(at, ec) ? at.string() : "";
}

namespace {

/// "3-7, 12, 400-405": sorted numbers as runs, at most kMaxRuns of them, then "...".
std::string Runs(const std::vector<UINT>& sorted) {
    // The limit counts runs and not numbers, so a long unbroken range takes one place only.
    constexpr std::size_t kMaxRuns = 6;
    std::string out;
    std::size_t runs = 0;
    // The input must be free of duplicates as well as sorted, since a repeated number would break
    // a run. For 3, 4, 5, 6, 7, 12 the first pass goes from i = 0 to j = 4 and writes "3-7", and
    // the next starts at 12.
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) ++j;
        // The count is compared before it is raised, so six runs are written and the seventh
        // becomes the dots.
        if (runs++ == kMaxRuns) return out + ", ...";
        if (!out.empty()) out += ", ";
        out += std::to_string(sorted[i]);
        if (j > i) out += "-" + std::to_string(sorted[j]);
        i = j + 1;
    }
    return out;
}

}  // namespace

std::string World::FindMeshFile(const std::string& name) const {
    std::string relative = name;
    // Mesh names may use backslashes between folders, while FindFileBelow splits at "/" only.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // Must come before the extension is added, or an empty name would search for a file called
    // ".msh".
    if (relative.empty()) return "";
    relative += ".msh";
    // The order of the folders is their priority: the first one that holds the file hides the same
    // name in later ones.
    for (const std::string& folder : folders_.meshes) {
        std::string path = FindFileBelow(folder, relative);
        if (!path.empty()) return path;
    }
    return "";
}

std::shared_ptr<const Mesh> World::MeshFile(const std::string& path) {
    // A reference to the cache slot, so that the assignment below fills the cache. Vessels with
    // the same path then share one read-only mesh. If reading throws, the slot stays null and the
    // next call tries again.
    std::shared_ptr<const Mesh>& read = meshFiles_[path];
    if (!read) read = std::make_shared<const Mesh>(ReadMeshFile(path));
    return read;
}

namespace internal {

void ReadVesselMesh(World& w, VesselMesh& mesh) {
    mesh.path = w.FindMeshFile(mesh.name);
    // A mesh that is not found is no error here and leaves a null file, whereas a malformed one
    // throws out of this function.
    mesh.file = mesh.path.empty() ? nullptr : w.MeshFile(mesh.path);
}

// A whole-mesh transform (no group list) and a transform of points (LOCALVERTEXLIST, far
// past any mesh index) lack nothing.
void CheckMeshGroups(const World& w, const Vessel& v) {
    // Goes mesh by mesh, so that each mesh gets at most one warning, whatever the number of
    // components that move groups it lacks.
    for (std::size_t m = 0; m < v.meshes.size(); ++m) {
        const Mesh* file = v.meshes[m].file.get();
        // Without a file there is no group count to compare with.
        if (!file) continue;
        std::vector<UINT> lacking;
        for (const AnimComponent& c : v.components) {
            if (!c.trans || c.trans->mesh != m || !c.trans->grp) continue;
            for (UINT i = 0; i < c.trans->ngrp; ++i)
                if (c.trans->grp[i] >= file->groups.size()) lacking.push_back(c.trans->grp[i]);
        }
        if (lacking.empty()) continue;
        std::sort(lacking.begin(), lacking.end());
        // Several components may move the same group, and Runs needs each number once. The sort
        // must come first, because unique drops only neighbours that are equal. With 10 groups in
        // the file and 11, 10, 11 moved, the list becomes 10, 11 and prints as "10-11".
        lacking.erase(std::unique(lacking.begin(), lacking.end()), lacking.end());
        w.Warn(&v, Format("mesh %zu \"%s\" (%s) has %zu groups, but its animations move group%s %s too",
                          m, v.meshes[m].name.c_str(), v.meshes[m].path.c_str(), file->groups.size(),
                          lacking.size() == 1 ? "" : "s", Runs(lacking).c_str()));
    }
}

}  // namespace internal
}  // namespace hostsim
