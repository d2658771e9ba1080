#pragma once
// A small ini file: "[Section]" lines and "Key=Value" lines.
//
// The file is kept as its lines, so that a save writes back every section,
// key, comment and unknown line in the order it was read; only the values
// that were written change, and new keys go to the end of their section.
// Values are raw text: no quotes are stripped and no escapes are read
// (surrounding blanks of key and value are ignored, as ini readers do).
// Section and key names match without regard to ASCII case.
//
// Nothing is written to disk until Save() is called; Save() replaces the
// file through a temporary file and reports a failure.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TIniFile {
 public:
  TIniFile() = default;
  // Binds the object to a file name; nothing is read yet.
  explicit TIniFile(std::string fileName);

  // Reads the bound file. A missing file reads as empty and succeeds;
  // a file that exists but cannot be read, is UTF-16 text (begins with its
  // byte-order mark) or is larger than kMaxFileBytes, fails (and leaves the
  // object empty).
  bool Load(std::string* error = nullptr);
  // The settings and layout files hold a few kilobytes; a file of millions
  // of lines would hold the start for long and take gigabytes as lines.
  static constexpr std::size_t kMaxFileBytes = std::size_t(1) << 20;
  // Replaces the content by the given text (no file access).
  void SetText(std::string_view text);
  // The whole file as it would be saved.
  std::string Text() const;

  // Writes Text() to the bound file (or to fileName), replacing it safely.
  bool Save(std::string* error = nullptr) const;
  bool SaveAs(const std::string& fileName, std::string* error = nullptr) const;

  const std::string& FileName() const { return FFileName; }

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // Section names in file order; key names of one section in file order.
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;

  // The raw value text; nullopt when the key is absent.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  // Reading with defaults.
  // String: the value as stored (also when empty); the default when absent.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // Flag: true when the value's first character is '1', false for any other
  // non-empty value; the default when the key is absent or its value empty.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  // Integer: decimal (optionally signed) or hexadecimal with "$" or "0x";
  // the default when absent, empty, not a number or out of 32-bit range.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;

  // Writing (in memory). A key present is replaced in place; a new key is
  // added at the end of its section; a new section at the end of the file.
  // Returns false, changing nothing, for a name or value that cannot stand on
  // one ini line (line breaks, an empty key, "=" in a key, "]" in a section).
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"
  bool WriteInteger(std::string_view section, std::string_view key, int32_t value);

  // Removes a key (all lines of that name in the section); false when absent.
  bool DeleteKey(std::string_view section, std::string_view key);

 private:
  enum class TLineKind { Other, Section, Key };
  struct TLine {
    TLineKind Kind = TLineKind::Other;
    std::string Raw;    // the line as read (without its line end)
    std::string Name;   // section or key name, trimmed
    std::string Value;  // key value, trimmed
  };

  // Index of the section header line; -1 for the lines before the first
  // section (section name ""), or npos when absent.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t FindSection(std::string_view section, std::size_t* headerLine) const;
  std::size_t SectionEnd(std::size_t begin) const;
  std::size_t FindKey(std::string_view section, std::string_view key) const;

  std::string FFileName;
  std::vector<TLine> FLines;
  std::string FLineEnd = "\r\n";  // kept from the file read; CRLF for a new file
  bool FBom = false;
  bool FFinalLineEnd = true;
};
