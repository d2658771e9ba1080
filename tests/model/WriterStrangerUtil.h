#pragma once
// Helpers of the tests that check copies as a stranger reads them: a moov
// parsed into a box tree that can be changed and rebuilt, and the views of
// ffmpeg, ffprobe and exiftool.
#include <functional>
#include <map>
#include <sstream>

#include <unistd.h>

#include "WriterTestUtil.h"

namespace writertest {

// A box tree of a moov, rebuilt into bytes with every size fitted.
struct TNode {
  std::string Type;
  Bytes Payload;                // leaf boxes
  std::vector<TNode> Children;  // containers
  bool Container = false;
  bool Large = false;           // written with a 64-bit size header
  bool SizeZero = false;        // written with a size field 0

  Bytes Build() const {
    Bytes body;
    if (Container)
      for (const TNode& c : Children) {
        Bytes b = c.Build();
        body.insert(body.end(), b.begin(), b.end());
      }
    else
      body = Payload;
    Bytes out;
    if (Large) {
      BE(out, 1, 4);
      Chars(out, Type);
      BE(out, 16 + body.size(), 8);
    } else {
      BE(out, SizeZero ? 0 : 8 + body.size(), 4);
      Chars(out, Type);
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }
  TNode* Find(const std::string& type) {
    for (TNode& c : Children)
      if (c.Type == type) return &c;
    return nullptr;
  }
  template <class F>
  void ForEach(const F& f) {
    f(*this);
    for (TNode& c : Children) c.ForEach(f);
  }
};

inline bool IsContainer(const std::string& type) {
  for (const char* t : {"moov", "trak", "mdia", "minf", "stbl", "edts", "dinf", "udta"})
    if (type == t) return true;
  return false;
}

inline uint64_t ReadBEAt(const Bytes& b, size_t at, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | b[at + size_t(i)];
  return v;
}

inline TNode Parse(const Bytes& b, size_t at, size_t size) {
  TNode n;
  n.Type = std::string(b.begin() + std::ptrdiff_t(at + 4), b.begin() + std::ptrdiff_t(at + 8));
  n.Container = IsContainer(n.Type);
  if (!n.Container) {
    n.Payload.assign(b.begin() + std::ptrdiff_t(at + 8), b.begin() + std::ptrdiff_t(at + size));
    return n;
  }
  for (size_t pos = at + 8; pos + 8 <= at + size;) {
    size_t s = size_t(ReadBEAt(b, pos, 4));
    if (s < 8 || pos + s > at + size) break;
    n.Children.push_back(Parse(b, pos, s));
    pos += s;
  }
  return n;
}

// A file as its root boxes; the moov parsed.
struct TFileBoxes {
  std::vector<std::pair<std::string, Bytes>> Roots;  // type, whole box (not the moov)
  TNode Moov;
  size_t MoovIndex = 0;

  explicit TFileBoxes(const Bytes& b) {
    for (size_t pos = 0; pos + 8 <= b.size();) {
      size_t s = size_t(ReadBEAt(b, pos, 4));
      std::string type(b.begin() + std::ptrdiff_t(pos + 4), b.begin() + std::ptrdiff_t(pos + 8));
      if (type == "moov") {
        Moov = Parse(b, pos, s);
        MoovIndex = Roots.size();
      }
      Roots.emplace_back(type, Bytes(b.begin() + std::ptrdiff_t(pos), b.begin() + std::ptrdiff_t(pos + s)));
      pos += s;
    }
  }
  // The file with the moov rebuilt; the chunk offsets moved by delta when
  // the moov stands before the media.
  Bytes Build() {
    Bytes moov = Moov.Build();
    const int64_t delta = int64_t(moov.size()) - int64_t(Roots[MoovIndex].second.size());
    bool beforeMdat = false;
    for (size_t i = MoovIndex; i < Roots.size(); ++i) beforeMdat |= Roots[i].first == "mdat";
    if (beforeMdat && delta != 0) {
      Moov.ForEach([&](TNode& n) {
        if (n.Type != "stco") return;
        Bytes& p = n.Payload;
        for (size_t at = 8; at + 4 <= p.size(); at += 4) {
          uint64_t v = ReadBEAt(p, at, 4) + uint64_t(delta);
          for (int k = 0; k < 4; ++k) p[at + size_t(k)] = uint8_t(v >> (24 - 8 * k));
        }
      });
      moov = Moov.Build();
    }
    Bytes out;
    for (size_t i = 0; i < Roots.size(); ++i) {
      const Bytes& b = i == MoovIndex ? moov : Roots[i].second;
      out.insert(out.end(), b.begin(), b.end());
    }
    return out;
  }
};

inline TNode Leaf(const std::string& type, const Bytes& payload) {
  TNode n;
  n.Type = type;
  n.Payload = payload;
  return n;
}
inline TNode Node(const std::string& type, std::vector<TNode> children) {
  TNode n;
  n.Type = type;
  n.Container = true;
  n.Children = std::move(children);
  return n;
}
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline Bytes DataBox(uint32_t type, const Bytes& value) {
  Bytes p;
  BE(p, type, 4);
  BE(p, 0, 4);
  p.insert(p.end(), value.begin(), value.end());
  return Box("data", p);
}
inline Bytes FullBox(const std::string& type, const Bytes& payload) {
  Bytes p;
  BE(p, 0, 4);
  p.insert(p.end(), payload.begin(), payload.end());
  return Box(type, p);
}

// The moov's udta, made (empty, at the end) when it has none.
inline TNode& UdtaOf(TFileBoxes& f) {
  if (TNode* udta = f.Moov.Find("udta")) return *udta;
  f.Moov.Children.push_back(Node("udta", {}));
  return f.Moov.Children.back();
}

// The payload of a 3GPP location box: "Home", 4.89 E 52.37 N, "Earth".
inline Bytes LociPayload() {
  Bytes loci;
  BE(loci, 0, 4);
  BE(loci, 0x15C7, 2);  // language
  Chars(loci, "Home");
  loci.push_back(0);
  loci.push_back(0);                       // role
  BE(loci, uint32_t(4.8900 * 65536), 4);   // longitude
  BE(loci, uint32_t(52.3700 * 65536), 4);  // latitude
  BE(loci, 0, 4);                          // altitude
  Chars(loci, "Earth");
  loci.push_back(0);
  loci.push_back(0);  // notes
  return loci;
}

// An hdlr box of an iTunes-style item list ("mdir", vendor "appl", no name).
inline Bytes MdirHdlr() {
  Bytes hdlr;
  BE(hdlr, 0, 8);
  Chars(hdlr, "mdirappl");
  BE(hdlr, 0, 8);
  hdlr.push_back(0);  // an empty name
  return Box("hdlr", hdlr);
}

// The bytes a command wrote from the given ones: `command` gives its line
// for the names of the input and of the output file (of the given ending).
inline Bytes RewrittenBy(const Bytes& b, const char* ext,
                         const std::function<std::string(const std::string& in, const std::string& out)>& command) {
  const std::string stem = ::testing::TempDir() + "/veltrano-rewritten-" + std::to_string(::getpid());
  const std::string in = stem + "-in" + ext, out = stem + "-out" + ext;
  WriteFile(in, b);
  ::unlink(out.c_str());
  Shell(command(Quote(in), Quote(out)));
  Bytes r = ReadFile(out);
  ::unlink(in.c_str());
  ::unlink(out.c_str());
  return r;
}

// ffmpeg's rewrite of the bytes with the given arguments.
inline Bytes RewrittenByFfmpeg(const Bytes& b, const std::string& args, const char* ext) {
  return RewrittenBy(b, ext, [&](const std::string& in, const std::string& out) {
    return "ffmpeg -nostdin -v error -y -i " + in + " " + args + " " + out;
  });
}

// ---- The stranger's views ----

inline std::string FfmpegErrors(const std::string& file) {
  return Shell("ffmpeg -nostdin -v error -i " + Quote(file) + " -f null -");
}

// Per stream, the packet hashes, in stream order.
inline std::vector<std::string> FrameHashes(const std::string& file) {
  std::string out = Shell("ffmpeg -nostdin -v error -i " + Quote(file) + " -map 0 -c copy -f framemd5 -");
  std::map<int, std::string> perStream;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    perStream[std::stoi(line.substr(0, line.find(',')))] += line + "\n";
  }
  std::vector<std::string> v;
  for (auto& [k, s] : perStream) v.push_back(s);
  return v;
}

// exiftool's tags (group and name -> value), without the file system's.
inline std::map<std::string, std::string> ExifTags(const std::string& file) {
  std::string out = Shell("exiftool -a -G1 -s " + Quote(file));
  std::map<std::string, std::string> tags;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("[System]", 0) == 0 || line.rfind("[ExifTool]", 0) == 0) continue;
    const size_t colon = line.find(" : ");
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    key.erase(key.find_last_not_of(' ') + 1);
    std::string k = key;
    for (int dup = 1; tags.count(k); ++dup) k = key + "#" + std::to_string(dup);
    tags[k] = line.substr(colon + 3);
  }
  return tags;
}

inline bool TagChanges(const std::string& key, const std::vector<std::string>& allowed) {
  const std::string name = key.substr(key.find(']') + 1);
  for (const std::string& a : allowed)
    if (name.find(a) != std::string::npos) return true;
  return false;
}


// ffprobe's tags of the format and of every stream ("format:title",
// "stream0:language", ...); a repeated name gets "#1", "#2".
inline std::map<std::string, std::string> FfprobeTags(const std::string& file) {
  std::string out = Shell("ffprobe -v error -show_format -show_streams " + Quote(file));
  std::map<std::string, std::string> tags;
  std::istringstream in(out);
  std::string line, section;
  int streams = 0;
  while (std::getline(in, line)) {
    if (line == "[STREAM]") section = "stream" + std::to_string(streams++);
    if (line == "[FORMAT]") section = "format";
    if (line.rfind("TAG:", 0) != 0) continue;
    const size_t eq = line.find('=');
    const std::string key = section + ":" + line.substr(4, eq - 4);
    std::string k = key;
    for (int dup = 1; tags.count(k); ++dup) k = key + "#" + std::to_string(dup);
    tags[k] = eq == std::string::npos ? std::string() : line.substr(eq + 1);
  }
  return tags;
}

// The names whose values differ between two tag maps (also names only one has).
inline std::vector<std::string> DifferingTags(const std::map<std::string, std::string>& a,
                                              const std::map<std::string, std::string>& b) {
  std::vector<std::string> out;
  for (const auto& [k, v] : a) {
    auto it = b.find(k);
    if (it == b.end() || it->second != v) out.push_back(k);
  }
  for (const auto& [k, v] : b)
    if (!a.count(k)) out.push_back(k);
  return out;
}

}  // namespace writertest
