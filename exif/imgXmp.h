#pragma once
// The XMP packet of a JPEG file (an APP1 segment that starts with
// "http://ns.adobe.com/xap/1.0/" and a zero byte): the date and GPS
// properties a photo copy rewrites or removes.
//
// The properties are found with an XML parser (expat), by namespace URI and
// local name, whatever prefix the packet binds to the URI. A property is a
// simple one of an rdf:Description, written either as its attribute
// (exif:DateTimeOriginal="...") or as its child element
// (<exif:DateTimeOriginal>...</exif:DateTimeOriginal>). The parser's byte
// positions give the spans; a rewrite replaces only the value bytes of a
// property (or the whole property with the white space before it, for a
// removal), and takes the difference in length out of the white-space
// padding before the closing <?xpacket end=...?>, so that the packet keeps
// its length where the padding allows. Every other byte stays.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exif/imgGlobal.h"
#include "exif/imgJpegSegments.h"

inline constexpr const char* kXmpNsExif = "http://ns.adobe.com/exif/1.0/";
inline constexpr const char* kXmpNsXmp = "http://ns.adobe.com/xap/1.0/";
inline constexpr const char* kXmpNsPhotoshop = "http://ns.adobe.com/photoshop/1.0/";
inline constexpr const char* kXmpNsTiff = "http://ns.adobe.com/tiff/1.0/";

// One property to rewrite or remove.
struct TXmpEdit {
  std::string Ns;     // namespace URI
  std::string Name;   // local name
  bool Remove = false;
  std::string Value;  // the new value as text (not escaped), when not removed
};

// One property of a packet as it stands.
struct TXmpProperty {
  std::string Ns;
  std::string Name;
  std::string Value;    // the value as the parser gives it
  bool Simple = true;   // plain text (an element with children or an empty one is not)
  size_t Begin = 0;     // the whole property, with the white space before it
  size_t End = 0;
  size_t ValueBegin = 0;  // the value bytes (between the quotes or the tags)
  size_t ValueEnd = 0;
};

struct TXmpPacket {
  std::vector<TXmpProperty> Properties;  // of the names asked, in packet order
  bool HasTrailer = false;               // a closing <?xpacket end=...?> follows the root element
  size_t PaddingBegin = 0;               // the white space right before that trailer
  size_t PaddingEnd = 0;
};

// Finds the properties named in `names` (Ns and Name; the rest is not
// looked at). False, with the parser's reason in `error`, when the packet is
// not well-formed XML or holds a document type declaration.
bool ParseXmpPacket(const std::string& packet, const std::vector<TXmpEdit>& names, TXmpPacket& out,
                    std::string& error);

enum class TXmpRewrite {
  Unchanged,  // none of the properties stands in the packet
  Rewritten,
  NotParsed,  // the packet is not well-formed
  NotSimple,  // a property to rewrite is not plain text
  TooLong,    // the rewritten packet would be longer than `maxLength`
};
// The packet with the edits applied, in `out` when the result is Rewritten.
// `why` says what kept it from being rewritten otherwise.
TXmpRewrite RewriteXmpPacket(const std::string& packet, const std::vector<TXmpEdit>& edits,
                             size_t maxLength, std::string& out, std::string& why);

// Value texts in the forms XMP uses.
// "2021-03-04T13:34:56+01:00": a local time and its offset from UTC in minutes.
std::string XmpDateText(int year, int month, int day, int hour, int minute, int second,
                        int offsetMinutes);
// "52,22.123456N": degrees and decimal minutes with the direction letter.
std::string XmpCoordinateText(double degrees, bool latitude);
// The altitude in metres as a rational of its absolute value ("12345/100"),
// to the centimetre.
std::string XmpAltitudeText(double metres);

// ---- In a JPEG file ----

// The APP1 segment of an XMP packet (payload "http://ns.adobe.com/xap/1.0/" 00, then the packet).
bool IsXmpSegment(const TBytes& bytes, const TJpegSegment& segment);

// The JPEG bytes with the edits applied to each XMP packet that can take
// them; a packet that cannot is kept as it is. The same bytes without edits.
TBytes JpegWithXmpEdits(const TBytes& jpeg, const std::vector<TXmpEdit>& edits);

// The proof of the XMP packets of a copy made with the edits. For each
// packet of the source that could take them, the copy's packet must parse,
// hold every rewritten property with the value asked and none that was
// removed, and be the source's packet byte for byte outside those
// properties and the padding. A packet of the source that could not take
// them must stand unchanged in the copy; `Kept` says why it was kept.
struct TXmpProof {
  std::vector<std::string> Errors;
  std::vector<std::string> Kept;
  // The source with the copy's XMP segments in place of its own where they
  // were proven, for the byte-for-byte comparison of the other segments.
  TBytes SourceAsCopied;
};
TXmpProof CompareJpegXmp(const TBytes& source, const TBytes& copy, const std::vector<TXmpEdit>& edits);
