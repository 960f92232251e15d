// scenario.cpp - scenario files: reading and writing blocks, the vessel line
// reader and writer behind FILEHANDLEs, and the host's standard vessel lines.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "hostsim/host/display.h"
#include "hostsim/host/internal.h"

namespace hostsim {

using text::EqualNoCase;
using text::Format;
using text::ParseDouble;
using text::ParseInt;
using text::StartsNoCase;
using text::StripComment;
using text::Trim;
using text::Words;

namespace {

constexpr double kTurningSquare = 1e-8;  // (rad/s)^2: a vessel turning faster gets a VROT line

// A number with fixed decimals, never "-0.000".
std::string Fixed(double v, int decimals) {
    std::string s = Format("%.*f", decimals, v);
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

std::string Triple(const VECTOR3& v, int decimals) {
    return Fixed(v.x, decimals) + " " + Fixed(v.y, decimals) + " " + Fixed(v.z, decimals);
}

const char* MotionName(Motion m) {
    switch (m) {
        case Motion::Pinned: return "Pinned";
        case Motion::Drifting: return "Drifting";
        case Motion::Orbiting: return "Orbiting";
    }
    return "Pinned";
}

// The first problem of the block being read is kept; later ones are dropped.
void Fail(const std::string& message) {
    internal::BlockLoad* bl = internal::CurrentBlockLoad();
    if (!bl || !bl->error.empty()) return;
    bl->error = message;
    const LineReader* r = bl->reader;
    if (r && r->next > 0 && r->next <= r->lineNumbers.size()) bl->errorLine = r->lineNumbers[r->next - 1];
}

bool ParseTriple(const std::string& rest, VECTOR3& out) {
    std::vector<std::string> w = Words(rest);
    double n[3];
    if (w.size() != 3) return false;
    for (int i = 0; i < 3; ++i)
        if (!ParseDouble(w[i], n[i])) return false;
    out = _V(n[0], n[1], n[2]);
    return true;
}

// "ci:pi,parent"
bool ParseAttached(const std::string& rest, Vessel::PendingAttachment& out) {
    std::size_t colon = rest.find(':'), comma = rest.find(',');
    if (colon == std::string::npos || comma == std::string::npos || comma < colon) return false;
    out.parent = Trim(rest.substr(comma + 1));
    return ParseInt(Trim(rest.substr(0, colon)), out.ci) && ParseInt(Trim(rest.substr(colon + 1, comma - colon - 1)), out.pi) &&
           out.ci >= 0 && out.pi >= 0 && !out.parent.empty();
}

std::string Where(const std::string& file, int line) {
    if (file.empty()) return line > 0 ? "line " + std::to_string(line) + ": " : "";
    return line > 0 ? file + ":" + std::to_string(line) + ": " : file + ": ";
}

// A vessel whose place lies below the body's surface is lifted onto it, straight up from
// the centre (along +y, the ecliptic north, from the centre itself).
void LiftOntoSurface(Vessel& v, const Body& body) {
    const VECTOR3 r = v.pos - body.pos;
    const double d = length(r);
    if (d >= body.radius) return;
    v.pos = body.pos + (d > 0.0 ? r * (body.radius / d) : _V(0, body.radius, 0));
}

// A block of a scenario file: its header line, its words and its lines (raw).
struct RawBlock {
    int line = 0;  // header line number
    std::vector<std::string> header;
    std::vector<std::string> lines;
    std::vector<int> lineNumbers;
};

// Finds every block by its header at the start of a line, in any order, case ignored;
// a block runs to its END_<NAME> line. Text outside blocks is ignored.
std::vector<RawBlock> SplitBlocks(const std::vector<std::string>& raw, const std::string& file) {
    std::vector<RawBlock> out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (!StartsNoCase(raw[i], "BEGIN_")) continue;
        RawBlock b;
        b.line = static_cast<int>(i) + 1;
        b.header = Words(StripComment(raw[i]));
        if (b.header.empty()) continue;
        std::string end = "END_" + b.header[0].substr(6);
        std::size_t j = i + 1;
        for (; j < raw.size(); ++j) {
            if (EqualNoCase(StripComment(raw[j]), end)) break;
            b.lines.push_back(raw[j]);
            b.lineNumbers.push_back(static_cast<int>(j) + 1);
        }
        if (j == raw.size()) throw Error(Where(file, b.line) + b.header[0] + " without " + end);
        out.push_back(std::move(b));
        i = j;
    }
    return out;
}

struct ShipBlock {
    std::string name, cls;
    int line = 0;
    std::vector<std::string> lines;
    std::vector<int> lineNumbers;
};

// "name:class" headers (split at the first ':'; no class: class = name), lines, END.
std::vector<ShipBlock> SplitShips(const RawBlock& b, const std::string& file) {
    std::vector<ShipBlock> out;
    ShipBlock* open = nullptr;
    for (std::size_t i = 0; i < b.lines.size(); ++i) {
        std::string line = StripComment(b.lines[i]);
        if (line.empty()) continue;
        if (open) {
            if (EqualNoCase(line, "END")) open = nullptr;
            else {
                open->lines.push_back(line);
                open->lineNumbers.push_back(b.lineNumbers[i]);
            }
            continue;
        }
        ShipBlock s;
        std::size_t colon = line.find(':');
        s.name = Trim(line.substr(0, colon));
        s.cls = colon == std::string::npos ? s.name : Trim(line.substr(colon + 1));
        if (s.cls.empty()) s.cls = s.name;
        s.line = b.lineNumbers[i];
        out.push_back(std::move(s));
        open = &out.back();
    }
    if (open) throw Error(Where(file, open->line) + "vessel " + open->name + " has no END");
    return out;
}

}  // namespace

namespace internal {

LineReader* AsReader(FILEHANDLE f) {
    if (!f) return nullptr;
    std::uint32_t tag = 0;
    std::memcpy(&tag, f, sizeof tag);  // both kinds begin with their tag
    return tag == LineReader::kTag ? static_cast<LineReader*>(f) : nullptr;
}

LineWriter* AsWriter(FILEHANDLE f) {
    if (!f) return nullptr;
    std::uint32_t tag = 0;
    std::memcpy(&tag, f, sizeof tag);
    return tag == LineWriter::kTag ? static_cast<LineWriter*>(f) : nullptr;
}

BlockLoad*& CurrentBlockLoad() {
    static BlockLoad* current = nullptr;
    return current;
}

// Standard lines, in this order: STATUS Orbiting Earth, RPOS (m, relative to the Earth,
// 3 decimals), RVEL (m/s, 4 decimals), AROT (degrees, 3 decimals), VROT (deg/s, 4 decimals,
// for every vessel, held ones too, whose angular velocity's square exceeds 1e-8 (rad/s)^2),
// then ATTACHED ci:pi,parent for a held vessel, or MOTION Pinned|Drifting for a free
// vessel that does not orbit (so that a placed vessel stays placed when the scenario is
// read again).
void WriteStandardLines(const Vessel& v, LineWriter& out) {
    const World& w = TheWorld();
    out.lines.push_back("  STATUS Orbiting Earth");
    out.lines.push_back("  RPOS " + Triple(v.pos - w.Earth().pos, 3));
    out.lines.push_back("  RVEL " + Triple(v.vel, 4));
    out.lines.push_back("  AROT " + Triple(EulerFromRotation(v.rot), 3));
    const VECTOR3 turning = v.angularVelocity();
    if (dotp(turning, turning) > kTurningSquare) out.lines.push_back("  VROT " + Triple(turning * DEG, 4));
    if (const AttachPoint* held = v.heldBy()) {
        const Vessel& p = *held->owner;
        int ci = 0, pi = 0;
        for (std::size_t i = 0; i < v.parentPoints.size(); ++i)
            if (v.parentPoints[i]->mate == held) ci = static_cast<int>(i);
        for (std::size_t i = 0; i < p.childPoints.size(); ++i)
            if (p.childPoints[i] == held) pi = static_cast<int>(i);
        out.lines.push_back(Format("  ATTACHED %d:%d,", ci, pi) + p.name);
    } else if (v.motion != Motion::Orbiting) {
        out.lines.push_back(std::string("  MOTION ") + MotionName(v.motion));
    }
}

// The host takes a line whose first letters are one of its keys (case ignored, as the
// host matches by prefix); the rest of the line must then hold the key's values. Lines
// it does not know are ignored.
void ParseStandardLine(Vessel& v, const std::string& text) {
    std::string line = Trim(text);
    const World& w = TheWorld();
    auto rest = [&](std::size_t n) { return Trim(line.substr(n)); };
    if (StartsNoCase(line, "STATUS")) {
        std::vector<std::string> words = Words(rest(6));
        if (words.size() == 2 && EqualNoCase(words[0], "Orbiting") && EqualNoCase(words[1], "Earth"))
            v.motion = Motion::Orbiting;
        else
            Fail("STATUS must be 'Orbiting Earth'");
    } else if (StartsNoCase(line, "RPOS")) {
        VECTOR3 r;
        if (!ParseTriple(rest(4), r)) Fail("RPOS needs three numbers");
        else if (std::string problem = PositionProblem(r); !problem.empty()) Fail("RPOS: " + problem);
        else v.pos = w.Earth().pos + r;
    } else if (StartsNoCase(line, "RVEL")) {
        VECTOR3 r;
        if (!ParseTriple(rest(4), r)) Fail("RVEL needs three numbers");
        else if (std::string problem = VelocityProblem(r); !problem.empty()) Fail("RVEL: " + problem);
        else v.vel = r;
    } else if (StartsNoCase(line, "AROT")) {
        VECTOR3 r;
        if (ParseTriple(rest(4), r)) v.rot = RotationFromEuler(r);
        else Fail("AROT needs three numbers");
    } else if (StartsNoCase(line, "VROT")) {
        VECTOR3 r;
        if (!ParseTriple(rest(4), r)) Fail("VROT needs three numbers");
        else if (std::string problem = SpinProblem(r * RAD); !problem.empty()) Fail("VROT: " + problem);
        else v.spin = r * RAD;
    } else if (StartsNoCase(line, "ATTACHED")) {
        Vessel::PendingAttachment a;
        if (!ParseAttached(rest(8), a)) {
            Fail("ATTACHED needs ci:pi,parent");
            return;
        }
        BlockLoad* bl = CurrentBlockLoad();
        const LineReader* r = bl ? bl->reader : nullptr;
        if (r && r->next > 0 && r->next <= r->lineNumbers.size()) a.line = r->lineNumbers[r->next - 1];
        v.pendingAttachments.push_back(a);
    } else if (StartsNoCase(line, "MOTION")) {
        std::string m = rest(6);
        if (EqualNoCase(m, "Pinned")) v.motion = Motion::Pinned;
        else if (EqualNoCase(m, "Drifting")) v.motion = Motion::Drifting;
        else if (EqualNoCase(m, "Orbiting")) v.motion = Motion::Orbiting;
        else Fail("MOTION must be Pinned, Drifting or Orbiting");
    }
}

void ReadVesselBlock(Vessel& v, const std::vector<std::string>& lines, const std::vector<int>& lineNumbers,
                     const std::string& file) {
    LineReader reader;
    reader.lines = lines;
    reader.lineNumbers = lineNumbers;
    BlockLoad load;
    load.vessel = &v;
    load.reader = &reader;
    BlockLoad* outer = CurrentBlockLoad();
    CurrentBlockLoad() = &load;
    if (VESSEL2* cb = v.callbacks()) {
        World::CallIn in(TheWorld(), v.name, "clbkLoadStateEx");
        cb->clbkLoadStateEx(static_cast<FILEHANDLE>(&reader), &load);
    } else {
        char* line = nullptr;
        while (oapiReadScenario_nextline(static_cast<FILEHANDLE>(&reader), line)) ParseStandardLine(v, line);
    }
    CurrentBlockLoad() = outer;
    if (!load.error.empty()) throw Error(Where(file, load.errorLine) + v.name + ": " + load.error);
}

void MakePendingAttachments(World& w, Vessel& v, const std::string& file) {
    std::vector<Vessel::PendingAttachment> pending;
    pending.swap(v.pendingAttachments);
    for (const Vessel::PendingAttachment& a : pending) {
        std::string at = Where(file, a.line);
        const Vessel* p = w.FindVessel(a.parent);
        if (!p) throw Error(at + "ATTACHED to unknown vessel " + a.parent);
        if (static_cast<std::size_t>(a.ci) >= v.parentPoints.size())
            throw Error(at + "ATTACHED: " + v.name + " has no to-parent point " + std::to_string(a.ci));
        if (static_cast<std::size_t>(a.pi) >= p->childPoints.size())
            throw Error(at + "ATTACHED: " + p->name + " has no child point " + std::to_string(a.pi));
        if (!w.Attach(*p, p->childPoints[static_cast<std::size_t>(a.pi)], v,
                      v.parentPoints[static_cast<std::size_t>(a.ci)]))
            throw Error(at + "ATTACHED: " + v.name + " cannot be attached to " + p->name);
    }
}

}  // namespace internal

// --- World: scenarios ----------------------------------------------------------------------

std::vector<std::string> World::SavedLines(const Vessel& v) {
    LineWriter out;
    if (VESSEL2* cb = v.callbacks()) {
        CallIn in(*this, v.name, "clbkSaveState");
        cb->clbkSaveState(static_cast<FILEHANDLE>(&out));
    } else {
        internal::WriteStandardLines(v, out);
    }
    return out.lines;
}

void World::LoadVesselLines(const Vessel& vessel, const std::vector<std::string>& lines) {
    Vessel& v = Own(vessel);
    std::vector<std::string> clean;
    for (const std::string& l : lines) {
        std::string s = StripComment(l);
        if (!s.empty()) clean.push_back(s);
    }
    internal::ReadVesselBlock(v, clean, {}, "");
    internal::MakePendingAttachments(*this, v, "");
}

// Order: Clear; the file's lines (each cut at a NUL byte, as the host reads C strings);
// the date; every vessel in block order (created, then its lines read, then lifted onto
// the Earth's surface when it lies below); the attachments of the ATTACHED lines; the
// focus; every clbkPostCreation; then the displays of the display blocks (a mode not yet
// registered is first looked for as a plug-in of its name), for the focus vessel. Every
// failure, whatever it is, leaves the world as Clear does, with the date and the Sun as
// they were before the load.
void World::LoadScenario(const std::string& path) {
    const double mjdBefore = mjd_;
    const bool sunPlacedBefore = sunPlaced_;
    const VECTOR3 sunBefore = sun_.pos;
    Clear();
    try {
        std::vector<std::string> raw;
        if (!text::ReadTextLines(path, raw)) throw Error(path + ": cannot open or read the scenario");
        std::vector<RawBlock> blocks = SplitBlocks(raw, path);
        std::vector<DisplayBlock> displayBlocks;
        std::vector<ShipBlock> ships;
        for (const RawBlock& b : blocks) {
            const std::string& kind = b.header[0];
            if (EqualNoCase(kind, "BEGIN_DESC")) {
                for (const std::string& l : b.lines) description_.push_back(Trim(l));
            } else if (EqualNoCase(kind, "BEGIN_ENVIRONMENT")) {
                for (std::size_t i = 0; i < b.lines.size(); ++i) {
                    std::vector<std::string> w = Words(StripComment(b.lines[i]));
                    if (w.empty() || !EqualNoCase(w[0], "Date")) continue;
                    double d = 0.0;
                    if (w.size() != 3 || !EqualNoCase(w[1], "MJD") || !ParseDouble(w[2], d))
                        throw Error(Where(path, b.lineNumbers[i]) + "Date needs MJD and a number");
                    mjd_ = d;
                    if (!sunPlaced_) UpdateSunFromDate();
                }
            } else if (EqualNoCase(kind, "BEGIN_FOCUS")) {
                // "Ship <name>": the name is the rest of the line, so it may hold blanks.
                for (const std::string& l : b.lines) {
                    std::string s = StripComment(l);
                    std::vector<std::string> w = Words(s);
                    if (w.size() >= 2 && EqualNoCase(w[0], "Ship")) focus_ = Trim(s.substr(w[0].size()));
                }
            } else if (EqualNoCase(kind, "BEGIN_MFD")) {
                if (b.header.size() < 2) throw Error(Where(path, b.line) + "BEGIN_MFD needs Left, Right or a number");
                DisplayBlock d{0, "", {}, b.line};
                try {
                    d.slot = ParseSlot(b.header[1]);
                } catch (const Error& e) {
                    throw Error(Where(path, b.line) + e.what());
                }
                // As the host reads it: the block's TYPE line; for a mode of a plug-in
                // (User) the very next line is MODE <name>, and the mode's status reader
                // gets the file from the line after it, up to a line END or the file's
                // end (END_MFD does not stop it). Other types are the host's own modes.
                for (std::size_t i = 0; i < b.lines.size(); ++i) {
                    std::vector<std::string> w = Words(StripComment(b.lines[i]));
                    if (w.empty() || !EqualNoCase(w[0], "TYPE")) continue;
                    if (w.size() != 2 || !EqualNoCase(w[1], "User")) break;
                    const std::string next = i + 1 < b.lines.size() ? StripComment(b.lines[i + 1]) : "";
                    std::vector<std::string> m = Words(next);
                    if (m.size() < 2 || !EqualNoCase(m[0], "MODE"))
                        throw Error(Where(path, b.lineNumbers[i]) + "TYPE User needs MODE <name> on the very next line");
                    d.mode = Trim(next.substr(m[0].size()));
                    for (std::size_t j = static_cast<std::size_t>(b.lineNumbers[i + 1]); j < raw.size(); ++j)
                        d.lines.push_back(StripComment(raw[j]));
                    displayBlocks.push_back(d);
                    break;
                }
            } else if (EqualNoCase(kind, "BEGIN_SHIPS")) {
                for (ShipBlock& s : SplitShips(b, path)) ships.push_back(std::move(s));
            }
        }
        for (const ShipBlock& s : ships) {
            try {
                CreateVessel(s.name, s.cls);
            } catch (const Error& e) {
                throw Error(Where(path, s.line) + e.what());
            }
            internal::ReadVesselBlock(*vessels_.back(), s.lines, s.lineNumbers, path);
            LiftOntoSurface(*vessels_.back(), earth_);
        }
        for (std::size_t i = 0; i < vessels_.size(); ++i) internal::MakePendingAttachments(*this, *vessels_[i], path);
        // The focus vessel is found by its name as written (case matters), else the first vessel.
        const Vessel* cockpit = vessels_.empty() ? nullptr : vessels_.front().get();
        for (const auto& v : vessels_)
            if (v->name == focus_) {
                cockpit = v.get();
                break;
            }
        focus_ = cockpit ? cockpit->name : "";
        PostCreation();
        for (const DisplayBlock& d : displayBlocks) {
            std::string at = Where(path, d.line);
            try {
                LoadModePlugin(d.mode);
                OpenDisplayBlocks({d}, cockpit);
            } catch (const Error& e) {
                std::string msg = e.what();
                std::string own = "line " + std::to_string(d.line) + ": ";
                if (msg.compare(0, own.size(), own) == 0) msg.erase(0, own.size());
                throw Error(at + msg);
            }
        }
    } catch (...) {
        Clear();
        mjd_ = mjdBefore;
        sunPlaced_ = sunPlacedBefore;
        sun_.pos = sunBefore;
        throw;
    }
}

// Order: BEGIN_DESC, BEGIN_ENVIRONMENT (System Sol, Date MJD), BEGIN_FOCUS, the display
// blocks, BEGIN_SHIPS with one "name:class" ... END block per vessel; a blank line after
// each block. The text goes to a temporary file in the same folder that is renamed over
// the target, so a failed save leaves no partial file.
// A vessel that a load would refuse (put beyond the motion bounds by its attachments or
// by a release) makes the save fail: what is saved can always be loaded back.
void World::SaveScenario(const std::string& path) {
    for (const auto& v : vessels_) {
        std::string problem = PositionProblem(v->pos - earth_.pos);
        if (problem.empty()) problem = VelocityProblem(v->vel);
        if (problem.empty()) problem = SpinProblem(v->angularVelocity());
        if (!problem.empty()) throw Error("cannot write scenario " + path + ": vessel " + v->name + ": " + problem);
    }
    std::vector<std::string> out;
    out.push_back("BEGIN_DESC");
    for (const std::string& l : description_) out.push_back(l);
    out.push_back("END_DESC");
    out.push_back("");
    out.push_back("BEGIN_ENVIRONMENT");
    out.push_back("  System Sol");
    out.push_back(Format("  Date MJD %.12g", mjd_));
    out.push_back("END_ENVIRONMENT");
    out.push_back("");
    if (!focus_.empty()) {
        out.push_back("BEGIN_FOCUS");
        out.push_back("  Ship " + focus_);
        out.push_back("END_FOCUS");
        out.push_back("");
    }
    WriteDisplayBlocks(out);
    out.push_back("BEGIN_SHIPS");
    for (auto& v : vessels_) {
        out.push_back(v->name + ":" + v->className);
        for (const std::string& l : SavedLines(*v)) out.push_back(l);
        out.push_back("END");
    }
    out.push_back("END_SHIPS");

    std::string tmpl = path + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) throw Error("cannot write scenario " + path + ": " + std::strerror(errno));
    fchmod(fd, 0644);  // an ordinary file, not mkstemp's private one
    FILE* f = fdopen(fd, "w");
    bool ok = f != nullptr;
    for (std::size_t i = 0; ok && i < out.size(); ++i)
        ok = std::fwrite(out[i].data(), 1, out[i].size(), f) == out[i].size() && std::fputc('\n', f) != EOF;
    ok = ok && std::fflush(f) == 0 && fsync(fd) == 0;
    int err = errno;
    if (f) ok = (std::fclose(f) == 0) && ok;
    else close(fd);
    if (ok && std::rename(name.data(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        std::remove(name.data());
        throw Error("cannot write scenario " + path + ": " + std::strerror(err));
    }
}

}  // namespace hostsim

// --- host functions of the scenario reader and writer ---------------------------------------------

// Lines are handed out trimmed; the block ends at its last line or at a line END.
bool oapiReadScenario_nextline(FILEHANDLE scn, char*& line) {
    hostsim::LineReader* r = hostsim::internal::AsReader(scn);
    if (!r || r->next >= r->lines.size()) return false;
    const std::string& s = r->lines[r->next];
    if (hostsim::text::EqualNoCase(hostsim::text::Trim(s), "END")) return false;
    std::string t = hostsim::text::Trim(s);
    r->buffer.assign(t.begin(), t.end());
    r->buffer.push_back('\0');
    ++r->next;
    line = r->buffer.data();
    return true;
}

void oapiWriteScenario_int(FILEHANDLE scn, char* item, int i) {
    if (hostsim::LineWriter* w = hostsim::internal::AsWriter(scn))
        w->lines.push_back(std::string("  ") + (item ? item : "") + " " + std::to_string(i));
}

void oapiWriteScenario_string(FILEHANDLE scn, char* item, char* string) {
    if (hostsim::LineWriter* w = hostsim::internal::AsWriter(scn))
        w->lines.push_back(std::string("  ") + (item ? item : "") + " " + (string ? string : ""));
}

// Hands a line to the host's standard reader.
void VESSEL::ParseScenarioLineEx(char* line, void* /*status*/) const {
    hostsim::Vessel* v = hostsim::internal::Live(vessel);
    if (line) hostsim::TheWorld().Trace(v, std::string("ParseScenarioLineEx(\"") + line + "\")");
    if (v && line) hostsim::internal::ParseStandardLine(*v, line);
}
