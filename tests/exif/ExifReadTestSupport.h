#pragma once
// Helpers of the EXIF reading and writing tests: a small JSON reader for
// exiftool's -j output, the mapping of exiftool's groups to directory
// words, and independent decoding of raw tag values.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "JpegTestSupport.h"
#include "exif/imgExifData.h"
#include "exif/imgMetadata.h"

namespace exiftest {

struct JVal {
  enum Kind { Null, Bool, Num, Str, Arr, Obj } K = Null;
  double N = 0;
  std::string S;  // strings; numbers also keep their text
  std::vector<JVal> A;
  std::vector<std::pair<std::string, JVal>> O;
  const JVal* Get(const std::string& key) const {
    for (const auto& [k, v] : O)
      if (k == key) return &v;
    return nullptr;
  }
};

class JParser {
 public:
  explicit JParser(const std::string& t) : T(t) {}
  JVal Parse() {
    Ws();
    JVal v;
    if (I >= T.size()) return v;
    const char c = T[I];
    if (c == '{') {
      v.K = JVal::Obj;
      ++I;
      Ws();
      if (T[I] == '}') { ++I; return v; }
      while (I < T.size()) {
        Ws();
        std::string key = Str();
        Ws();
        ++I;  // ':'
        v.O.emplace_back(key, Parse());
        Ws();
        if (T[I++] == '}') break;
      }
    } else if (c == '[') {
      v.K = JVal::Arr;
      ++I;
      Ws();
      if (T[I] == ']') { ++I; return v; }
      while (I < T.size()) {
        v.A.push_back(Parse());
        Ws();
        if (T[I++] == ']') break;
      }
    } else if (c == '"') {
      v.K = JVal::Str;
      v.S = Str();
    } else if (T.compare(I, 4, "true") == 0 || T.compare(I, 5, "false") == 0 ||
               T.compare(I, 4, "null") == 0) {
      v.K = c == 'n' ? JVal::Null : JVal::Bool;
      I += c == 'f' ? 5 : 4;
    } else {
      v.K = JVal::Num;
      const size_t start = I;
      while (I < T.size() && std::string("+-0123456789.eE").find(T[I]) != std::string::npos) ++I;
      v.S = T.substr(start, I - start);
      v.N = std::strtod(v.S.c_str(), nullptr);
    }
    return v;
  }

 private:
  void Ws() {
    while (I < T.size() && (T[I] == ' ' || T[I] == '\n' || T[I] == '\r' || T[I] == '\t')) ++I;
  }
  std::string Str() {
    std::string out;
    ++I;  // '"'
    while (I < T.size() && T[I] != '"') {
      if (T[I] == '\\' && I + 1 < T.size()) {
        const char e = T[++I];
        if (e == 'n') out += '\n';
        else if (e == 't') out += '\t';
        else if (e == 'r') out += '\r';
        else if (e == 'u') {
          const unsigned code = unsigned(std::strtoul(T.substr(I + 1, 4).c_str(), nullptr, 16));
          I += 4;
          if (code < 0x80) out += char(code);
          else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
          } else {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
          }
        } else out += e;
        ++I;
      } else {
        out += T[I++];
      }
    }
    ++I;
    return out;
  }
  const std::string& T;
  size_t I = 0;
};

// The directory word of exiftool's family-1 group, 0 for others.
inline uint32_t GroupWord(const std::string& group) {
  static const std::map<std::string, uint32_t> map = {{"IFD0", 0x0001},      {"IFD1", 0x0002},
                                                      {"ExifIFD", 0x8769},   {"GPS", 0x8825},
                                                      {"InteropIFD", 0xA005}};
  const auto it = map.find(group);
  return it == map.end() ? 0 : it->second;
}

struct TToolTag {
  uint32_t ID = 0;  // directory word << 16 | tag number
  std::string Name;
  JVal Value;
};

// exiftool's tags of one file (-a -G1 -j -D, with -n when `numeric`): each
// "Group:Name" key with its tag number goes to `keep`, which fills the ID and
// name of a tag to list and returns false for one to pass over.
template <class Keep>
std::vector<TToolTag> ExiftoolJsonTags(const std::string& file, bool numeric, Keep keep) {
  const std::string out = jpegtest::RunCommand(std::string("exiftool -a -G1 -s -j -D ") +
                                               (numeric ? "-n " : "") + jpegtest::Quote(file) +
                                               " 2>/dev/null");
  JParser parser(out);
  const JVal root = parser.Parse();
  std::vector<TToolTag> tags;
  if (root.K != JVal::Arr || root.A.empty()) return tags;
  for (const auto& [key, v] : root.A[0].O) {
    const size_t colon = key.find(':');
    const JVal* id = v.Get("id");
    const JVal* val = v.Get("val");
    if (colon == std::string::npos || id == nullptr || id->K != JVal::Num || val == nullptr)
      continue;
    TToolTag tag;
    if (!keep(key.substr(0, colon), key, uint32_t(id->N), tag)) continue;
    tag.Value = *val;
    tags.push_back(std::move(tag));
  }
  return tags;
}

// Tags of the five EXIF directories as exiftool reads them (-n values).
inline std::vector<TToolTag> ExiftoolTags(const std::string& file) {
  return ExiftoolJsonTags(file, true, [](const std::string& group, const std::string& key,
                                         uint32_t number, TToolTag& tag) {
    const uint32_t word = GroupWord(group);
    tag.ID = word << 16 | number;
    tag.Name = key;
    return word != 0;
  });
}

// Tags of one exiftool family-1 group (a maker note's "Canon", "Nikon",
// "FujiFilm", ...), ID = the tag number; `numeric` asks for -n values,
// otherwise the printed texts.
inline std::vector<TToolTag> ExiftoolGroupTags(const std::string& file, const std::string& group,
                                               bool numeric = true) {
  return ExiftoolJsonTags(file, numeric, [&](const std::string& g, const std::string& key,
                                             uint32_t number, TToolTag& tag) {
    tag.ID = number;
    tag.Name = key.substr(g.size() + 1);
    return g == group;
  });
}

// Numbers of a raw tag value, decoded here from the bytes.
inline std::vector<double> RawNumbers(const TTag& tag) {
  std::vector<double> out;
  const TBytes& b = tag.RawData;
  const bool be = tag.IsBigEndian();
  auto u = [&](size_t at, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(b[at + size_t(be ? n - 1 - i : i)]) << (8 * i);
    return v;
  };
  const size_t size = TagElementSizeOf(tag.TagType);
  for (size_t at = 0; size != 0 && at + size <= b.size(); at += size) {
    switch (tag.TagType) {
      case 1: case 7: out.push_back(double(b[at])); break;
      case 6: out.push_back(double(int8_t(b[at]))); break;
      case 3: out.push_back(double(u(at, 2))); break;
      case 8: out.push_back(double(int16_t(u(at, 2)))); break;
      case 4: case 13: out.push_back(double(u(at, 4))); break;
      case 9: out.push_back(double(int32_t(u(at, 4)))); break;
      case 5: {
        const double d = double(u(at + 4, 4));
        out.push_back(d == 0 ? 0 : double(u(at, 4)) / d);
        break;
      }
      case 10: {
        const double d = double(int32_t(u(at + 4, 4)));
        out.push_back(d == 0 ? 0 : double(int32_t(u(at, 4))) / d);
        break;
      }
      case 11: {
        const uint32_t x = uint32_t(u(at, 4));
        float f;
        std::memcpy(&f, &x, 4);
        out.push_back(f);
        break;
      }
      case 12: {
        const uint64_t x = u(at, 8);
        double f;
        std::memcpy(&f, &x, 8);
        out.push_back(f);
        break;
      }
      default: break;
    }
  }
  return out;
}

// exiftool's -n value as numbers; false when it is not a list of numbers.
inline bool ToolNumbers(const JVal& v, std::vector<double>& out) {
  out.clear();
  if (v.K == JVal::Num) {
    out.push_back(v.N);
    return true;
  }
  if (v.K != JVal::Str) return false;
  size_t i = 0;
  const std::string& s = v.S;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    char* end = nullptr;
    const double d = std::strtod(s.c_str() + i, &end);
    if (end == s.c_str() + i) return false;
    out.push_back(d);
    i = size_t(end - s.c_str());
  }
  return !out.empty();
}

inline std::string RawText(const TTag& tag) {
  std::string s(tag.RawData.begin(), tag.RawData.end());
  const size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

inline std::string ToolText(const JVal& v) {
  std::string s = v.K == JVal::Str ? v.S : v.S;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A small JPEG that carries the APP1 payload: an 8x8 frame and a minimal scan.
inline jpegtest::Bytes JpegWithApp1(const jpegtest::Bytes& app1) {
  jpegtest::TJpegBuilder jpeg;
  jpeg.Segment(0xE1, app1).Frame(8, 8).Scan();
  return jpeg.Get();
}

// Loads the photo's bytes (never raises for damaged metadata).
inline void LoadPhotoBytes(TImgInfo& info, const jpegtest::Bytes& jpeg) {
  TImgMemoryStream stream(jpeg);
  info.LoadFromStream(stream);
}

// True when one of the image's warnings contains `part`.
inline bool HasWarningWith(const TImgInfo& info, const std::string& part) {
  for (const std::string& w : info.Warnings)
    if (w.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace exiftest
