/*
 * Reads, queries and edits INI text while keeping the lines it does not touch. SetText splits the
 * text into FLines, where each line holds its raw text and, for headers and keys, the parsed name
 * and value. Lookups work on the parsed parts through FindSection, SectionEnd and FindKey; Text
 * joins the raw parts, so comments and blank lines survive a save. Edits stay in memory until Save
 * or SaveAs. Names match without regard to ASCII case, and the first match counts.
 */
#include "platform/IniFile.h"

#include <sys/stat.h>

#include <charconv>
#include <limits>

#include "platform/AtomicWrite.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

bool TIniFile::Load(std::string* error) {
  std::string bytes;
  bool missing = false;
  auto tooLarge = [&] {
    SetText({});
    if (error) *error = FFileName + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
    return false;
  };
  struct stat st {};
  // Asked before reading, so that an oversized file is not pulled into memory. The size is tested
  // again after the read, since the file may have grown in between.
  if (::stat(FFileName.c_str(), &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) > kMaxFileBytes)
    return tooLarge();
  if (!ReadWholeFile(FFileName, bytes, &missing)) {
    SetText({});
    // A missing file counts as an empty one, so a first start works and a later Save creates it.
    if (missing) return true;
    if (error) *error = "cannot read " + FFileName;
    return false;
  }
  if (bytes.size() > kMaxFileBytes) return tooLarge();
  // UTF-16 text (an editor's "Unicode"): no line of it reads here, and a
  // save would mangle its bytes around the keys it adds.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    SetText({});
    if (error) *error = FFileName + " is UTF-16 text";
    return false;
  }
  SetText(bytes);
  return true;
}

void TIniFile::SetText(std::string_view text) {
  FLines.clear();
  // These defaults hold for empty text: a file built from nothing gets CR LF line ends, no byte
  // order mark and a final line end.
  FLineEnd = "\r\n";
  FBom = false;
  FFinalLineEnd = true;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    FBom = true;
    text.remove_prefix(3);
  }
  if (text.empty()) return;
  // The line end of the first line is kept for the whole file.
  std::size_t firstBreak = text.find_first_of("\r\n");
  // A file with mixed line ends is written back with the first one throughout; a lone CR there
  // counts as CR LF.
  if (firstBreak != std::string_view::npos && text[firstBreak] == '\n') FLineEnd = "\n";
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    std::string_view raw = text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos);
    if (end == std::string_view::npos) {
      pos = text.size();
      FFinalLineEnd = false;
    } else {
      pos = end + 1;
      // CR LF is one break, while a lone CR or LF also ends a line. For "a=1\r\nb=2" the first
      // break is at 3 and pos moves to 5; the second line has no break, so FFinalLineEnd turns
      // false and Text adds none after it.
      if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    TLine line;
    line.Raw = std::string(raw);
    std::string_view t = Trim(raw);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      line.Kind = TLineKind::Section;
      line.Name = std::string(Trim(t.substr(1, t.size() - 2)));
    } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
      // Only the first "=" splits, so " Path = a=b " gives the name "Path" and the value "a=b". A
      // line without "=", or with nothing before it, is kept as raw text alone.
      std::size_t eq = t.find('=');
      if (eq != std::string_view::npos && !Trim(t.substr(0, eq)).empty()) {
        line.Kind = TLineKind::Key;
        line.Name = std::string(Trim(t.substr(0, eq)));
        line.Value = std::string(Trim(t.substr(eq + 1)));
      }
    }
    FLines.push_back(std::move(line));
  }
}

std::string TIniFile::Text() const {
  std::string out;
  if (FBom) out = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    out += FLines[i].Raw;
    if (i + 1 < FLines.size() || FFinalLineEnd) out += FLineEnd;
  }
  return out;
}

bool TIniFile::Save(std::string* error) const { return SaveAs(FFileName, error); }

bool TIniFile::SaveAs(const std::string& fileName, std::string* error) const {
  return AtomicWriteFile(fileName, Text(), error);
}

// Returns the index of the first line after the header, or npos when there is no such section. An
// empty name means the keys before the first header, which start at 0. Of several sections with
// one name only the first is found.
std::size_t TIniFile::FindSection(std::string_view section, std::size_t* headerLine) const {
  if (section.empty()) {
    if (headerLine) *headerLine = npos;
    return 0;
  }
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    if (FLines[i].Kind == TLineKind::Section && SameName(FLines[i].Name, section)) {
      if (headerLine) *headerLine = i;
      return i + 1;
    }
  }
  return npos;
}

std::size_t TIniFile::SectionEnd(std::size_t begin) const {
  std::size_t i = begin;
  while (i < FLines.size() && FLines[i].Kind != TLineKind::Section) ++i;
  return i;
}

std::size_t TIniFile::FindKey(std::string_view section, std::string_view key) const {
  std::size_t begin = FindSection(section, nullptr);
  if (begin == npos) return npos;
  std::size_t end = SectionEnd(begin);
  for (std::size_t i = begin; i < end; ++i)
    if (FLines[i].Kind == TLineKind::Key && SameName(FLines[i].Name, key)) return i;
  return npos;
}

bool TIniFile::SectionExists(std::string_view section) const {
  // FindSection finds the empty name every time, so it has to be ruled out here.
  return !section.empty() && FindSection(section, nullptr) != npos;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindKey(section, key) != npos;
}

std::vector<std::string> TIniFile::Sections() const {
  std::vector<std::string> out;
  for (const auto& line : FLines)
    if (line.Kind == TLineKind::Section) out.push_back(line.Name);
  return out;
}

std::vector<std::string> TIniFile::Keys(std::string_view section) const {
  std::vector<std::string> out;
  std::size_t begin = FindSection(section, nullptr);
  if (begin == npos) return out;
  std::size_t end = SectionEnd(begin);
  for (std::size_t i = begin; i < end; ++i)
    if (FLines[i].Kind == TLineKind::Key) out.push_back(FLines[i].Name);
  return out;
}

std::optional<std::string> TIniFile::Value(std::string_view section, std::string_view key) const {
  std::size_t i = FindKey(section, key);
  if (i == npos) return std::nullopt;
  return FLines[i].Value;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  auto v = Value(section, key);
  return v ? *v : std::string(defaultValue);
}

// Only the first character counts: "1" and "10" are true, any other text is false. A missing or
// empty value gives the default.
bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  auto v = Value(section, key);
  if (!v || v->empty()) return defaultValue;
  return v->front() == '1';
}

// Accepts an optional sign, then decimal digits or hexadecimal ones after "$" or "0x": "-$1F"
// gives -31. The whole value must be a number, so "12 px" gives the default.
int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                              int32_t defaultValue) const {
  auto v = Value(section, key);
  if (!v) return defaultValue;
  std::string_view s = *v;
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // from_chars takes a minus sign itself, so without this test "--5" would be negated twice and
  // read as 5.
  if (s.empty() || s.front() == '-' || s.front() == '+') return defaultValue;
  int64_t magnitude = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (ec != std::errc() || ptr != s.data() + s.size()) return defaultValue;
  // The sign is applied in 64 bits because 2147483648 does not fit int32_t, yet "-2147483648" is
  // valid.
  int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return defaultValue;
  return static_cast<int32_t>(value);
}

// Changes the key if it exists, otherwise adds it, and the section too if needed. Input that is
// refused returns false before any line has changed. A line break in any part would split the
// entry into several lines at the next load.
bool TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  key = Trim(key);
  section = Trim(section);
  // A key of this form would not read back as the same key: "=" would cut the name short, and ";"
  // or "#" would make the line a comment.
  if (key.empty() || key.find('=') != std::string_view::npos || key.front() == '[' ||
      key.front() == ';' || key.front() == '#')
    return false;
  if (section.find(']') != std::string_view::npos) return false;

  TLine line;
  line.Kind = TLineKind::Key;
  line.Value = std::string(Trim(value));

  std::size_t at = FindKey(section, key);
  if (at != npos) {
    line.Name = FLines[at].Name;  // keeps the spelling found in the file
    // The line is rebuilt from its parts, so blanks around "=" are dropped.
    line.Raw = line.Name + "=" + line.Value;
    FLines[at] = std::move(line);
    return true;
  }
  line.Name = std::string(key);
  line.Raw = line.Name + "=" + line.Value;

  std::size_t begin = FindSection(section, nullptr);
  if (begin == npos) {
    // A new section at the end, set off by an empty line.
    if (!FLines.empty() && !Trim(FLines.back().Raw).empty()) FLines.push_back(TLine{});
    TLine header;
    header.Kind = TLineKind::Section;
    header.Name = std::string(section);
    header.Raw = "[" + header.Name + "]";
    FLines.push_back(std::move(header));
    FLines.push_back(std::move(line));
    FFinalLineEnd = true;
    return true;
  }
  // After the last non-blank line of the section, so that the empty lines
  // which set off the next section stay after the new key.
  std::size_t end = SectionEnd(begin);
  std::size_t insertAt = begin;
  for (std::size_t i = begin; i < end; ++i)
    if (FLines[i].Kind != TLineKind::Other || !Trim(FLines[i].Raw).empty()) insertAt = i + 1;
  if (insertAt == FLines.size()) FFinalLineEnd = true;
  FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
  return true;
}

bool TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  char buf[16];
  // The longest value, -2147483648, has 11 characters, so the conversion cannot fail.
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  return WriteString(section, key, std::string_view(buf, static_cast<std::size_t>(ptr - buf)));
}

bool TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  bool found = false;
  // Searches afresh after each erase, since the indexes have shifted. Removing duplicates as well
  // keeps a second entry from showing up as the value once the first is gone.
  for (std::size_t i = FindKey(section, key); i != npos; i = FindKey(section, key)) {
    FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(i));
    found = true;
  }
  return found;
}
