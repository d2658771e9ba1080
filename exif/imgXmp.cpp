// The date and GPS properties of XMP packets: found with expat, rewritten in
// place, and the proof of a copy's packets.
#include "exif/imgXmp.h"

#include <expat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

namespace {

// Compared with the URI that expat resolves, so an rdf:Description is recognised under whatever
// prefix the packet binds.
constexpr const char* kRdfNs = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr char kNsSeparator = ' ';  // never part of a namespace URI
// The array's own terminator serves as the signature's zero byte, so sizeof gives 28 characters
// plus 1, and both memcmp and the segment writer include it.
constexpr char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";  // and its zero byte
constexpr size_t kXmpSignatureLength = sizeof(kXmpSignature);       // 29
// The longest packet an APP1 segment holds: its length field counts itself,
// the signature and the packet.
constexpr size_t kMaxXmpPacket = 65535 - 2 - kXmpSignatureLength;

// The four characters XML counts as white space, compared directly so that the locale has no
// influence.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Walks back from `at` over white space and stops at `floor` at the latest; without white space it
// returns `at` itself. In "<a>  <b/>" with at = 5 and floor = 3 the result is 3.
size_t SpaceBefore(const std::string& text, size_t at, size_t floor) {
  while (at > floor && IsSpace(text[at - 1])) --at;
  return at;
}

// "uri local" of expat into its two parts (no URI for a name without one).
void SplitName(const char* name, std::string& ns, std::string& local) {
  // Names come as one URI, one separator and the local name, so the first space is the only split
  // point.
  const char* sep = std::strchr(name, kNsSeparator);
  if (sep == nullptr) {
    ns.clear();
    local = name;
  } else {
    ns.assign(name, sep);
    local = sep + 1;
  }
}

// One attribute of a start tag as its bytes give it.
struct TRawAttribute {
  std::string Name;  // as written, with its prefix
  // Removing [Begin, End) takes the separating white space along, so the attributes left over keep
  // exactly one gap between them.
  size_t Begin = 0;  // the white space before the name
  size_t End = 0;    // after the closing quote
  // The span between the quotes, which a rewrite replaces while the quotes stay.
  size_t ValueBegin = 0, ValueEnd = 0;
};

// The attributes of the start tag at [begin, end), which the parser has
// already found well-formed. False when the bytes do not read as one.
bool ReadStartTag(const std::string& text, size_t begin, size_t end, std::vector<TRawAttribute>& out) {
  out.clear();
  // The span is half-open and must start at the '<'; the bounds are tested first so that
  // text[begin] is never read outside the packet.
  if (end > text.size() || begin >= end || text[begin] != '<') return false;
  size_t p = begin + 1;
  while (p < end && !IsSpace(text[p]) && text[p] != '/' && text[p] != '>') ++p;  // the element name
  // Each turn reads one attribute and leaves p after its closing quote. For <a b='1'> the turn
  // gives Begin 2, ValueBegin 6, ValueEnd 7 and End 8; the next turn sees '>' and returns true.
  for (;;) {
    const size_t spaceAt = p;
    while (p < end && IsSpace(text[p])) ++p;
    if (p >= end) return false;
    if (text[p] == '/' || text[p] == '>') return true;
    if (p == spaceAt) return false;  // attributes are separated by white space
    TRawAttribute a;
    a.Begin = spaceAt;
    const size_t nameAt = p;
    while (p < end && !IsSpace(text[p]) && text[p] != '=') ++p;
    a.Name = text.substr(nameAt, p - nameAt);
    while (p < end && IsSpace(text[p])) ++p;
    if (p >= end || text[p] != '=') return false;
    ++p;
    while (p < end && IsSpace(text[p])) ++p;
    if (p >= end || (text[p] != '"' && text[p] != '\'')) return false;
    // Only the same quote character ends the value. The other kind of quote, and a '>' too, may
    // stand inside it, so the search must not stop at those.
    const char quote = text[p++];
    a.ValueBegin = p;
    while (p < end && text[p] != quote) ++p;
    if (p >= end) return false;
    // ValueEnd is the position of the closing quote; the increment then puts End just behind it.
    a.ValueEnd = p++;
    a.End = p;
    out.push_back(std::move(a));
  }
}

// Expat's namespace mode does not report these declarations as attributes, so Start() has to drop
// them from the raw list before it pairs the two. The colon is part of the test, so a name such as
// "xmlnsfoo" does not count.
bool IsNamespaceDeclaration(const std::string& name) {
  return name == "xmlns" || name.rfind("xmlns:", 0) == 0;
}

// A name without a colon is returned whole. The prefix is dropped because only expat knows the URI
// it stands for.
std::string LocalPart(const std::string& qualified) {
  const size_t colon = qualified.find(':');
  return colon == std::string::npos ? qualified : qualified.substr(colon + 1);
}

// Collects the wanted properties in one pass of expat over the packet. The static handlers forward
// to Start, End, Characters and Instruction, which keep the open elements on Stack and fill Out
// step by step. Out may therefore hold partial results after a failure, and the three references
// must outlive the object. An object is meant for a single Run, since the state is not reset.
class TXmpParser {
 public:
  TXmpParser(const std::string& text, const std::vector<TXmpEdit>& names, TXmpPacket& out)
      : Text(text), Names(names), Out(out) {}

  bool Run(std::string& error) {
    // The smart pointer frees the parser on each return path below; P only borrows it for the
    // handlers and must not be used after Run.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS(nullptr, kNsSeparator), &XML_ParserFree);
    if (!parser) {
      error = "no XML parser";
      return false;
    }
    P = parser.get();
    XML_SetUserData(P, this);
    XML_SetElementHandler(P, &TXmpParser::OnStart, &TXmpParser::OnEnd);
    XML_SetCharacterDataHandler(P, &TXmpParser::OnText);
    XML_SetProcessingInstructionHandler(P, &TXmpParser::OnInstruction);
    // Without a document type declaration a packet cannot declare entities of its own, whose
    // expanded content would have no matching bytes in Text.
    XML_SetStartDoctypeDeclHandler(P, &TXmpParser::OnDoctype);
    // XML_Parse takes the length as an int, so a longer text must be refused before the cast.
    if (Text.size() > size_t(INT32_MAX)) {
      error = "too long";
      return false;
    }
    // The whole packet goes in as one final chunk. Expat's byte indexes are thus offsets into
    // Text, and a packet that breaks off is reported as an error.
    if (XML_Parse(P, Text.data(), int(Text.size()), XML_TRUE) != XML_STATUS_OK) {
      // A stop requested by a handler also makes XML_Parse fail, but with a general "aborted"
      // code, so the handler's own reason takes precedence.
      error = Failure.empty() ? std::string(XML_ErrorString(XML_GetErrorCode(P))) + " at byte " +
                                    std::to_string(XML_GetCurrentByteIndex(P))
                              : Failure;
      return false;
    }
    if (!RootClosed) {
      error = "no root element";
      return false;
    }
    return true;
  }

 private:
  // State of one open element, kept from its start tag to its end tag.
  struct TOpen {
    bool Description = false;
    // An index and not a pointer, because Out.Properties may reallocate as further properties are
    // added; -1 for other elements.
    int Property = -1;  // index in Out.Properties of the property element it is
    size_t TagEnd = 0;  // after the start tag
    bool Empty = false;
  };

  void Fail(const std::string& why) {
    // The first reason wins. Expat may still deliver a pending callback after the stop, such as
    // the end of an empty element, and that must not replace the real cause.
    if (Failure.empty()) Failure = why;
    XML_StopParser(P, XML_FALSE);
  }

  // Both parts must match exactly; the Remove and Value fields of the edits play no role here.
  bool Wanted(const std::string& ns, const std::string& local) const {
    return std::any_of(Names.begin(), Names.end(),
                       [&](const TXmpEdit& e) { return e.Ns == ns && e.Name == local; });
  }

  void Start(const char* name, const char** atts) {
    // During this callback expat's position is the '<' of the start tag and its count is the
    // length of the tag, so [at, end) covers the tag up to and including its '>'.
    const size_t at = size_t(XML_GetCurrentByteIndex(P));
    const size_t end = at + size_t(XML_GetCurrentByteCount(P));
    // A count of 0 means that expat has no bytes for the event; end then equals at and the parse
    // stops instead of storing a false span.
    if (end > Text.size() || end <= at) return Fail("no byte positions from the parser");
    std::string ns, local;
    SplitName(name, ns, local);
    TOpen open;
    open.TagEnd = end;
    // In <x/> the byte before '>' is the slash. An attribute value that ends in a slash is not
    // mistaken for it, because its closing quote stands in between.
    open.Empty = end >= 2 && Text[end - 2] == '/';
    // A child element inside a property element makes that property structured. Looking at the
    // direct parent is enough, since deeper levels lie below a child that has already marked it.
    if (!Stack.empty() && Stack.back().Property >= 0)
      Out.Properties[size_t(Stack.back().Property)].Simple = false;  // a structure, not text
    if (ns == kRdfNs && local == "Description") {
      open.Description = true;
      std::vector<TRawAttribute> raw;
      if (!ReadStartTag(Text, at, end, raw)) return Fail("a start tag that does not read");
      // After this, raw and atts list the same attributes in the same order, and the index i can
      // pair a parsed value with its byte span.
      raw.erase(std::remove_if(raw.begin(), raw.end(),
                               [](const TRawAttribute& a) { return IsNamespaceDeclaration(a.Name); }),
                raw.end());
      // Expat passes names and values alternately and ends the list with a null pointer, so there
      // are two entries for each attribute.
      size_t count = 0;
      while (atts[2 * count] != nullptr) ++count;
      if (count != raw.size()) return Fail("attributes that do not match their bytes");
      for (size_t i = 0; i < count; ++i) {
        std::string attNs, attLocal;
        SplitName(atts[2 * i], attNs, attLocal);
        // Guards the pairing by position: a mismatch would attach a value to the bytes of another
        // attribute, and the rewrite would change the wrong one.
        if (attLocal != LocalPart(raw[i].Name)) return Fail("attributes that do not match their bytes");
        if (!Wanted(attNs, attLocal)) continue;
        TXmpProperty p;
        p.Ns = attNs;
        p.Name = attLocal;
        // Expat has already resolved the character references here, so this text can be shorter
        // than the raw bytes between ValueBegin and ValueEnd.
        p.Value = atts[2 * i + 1];
        p.Begin = SpaceBefore(Text, raw[i].Begin, at);
        p.End = raw[i].End;
        p.ValueBegin = raw[i].ValueBegin;
        p.ValueEnd = raw[i].ValueEnd;
        Out.Properties.push_back(std::move(p));
      }
    } else if (!Stack.empty() && Stack.back().Description && Wanted(ns, local)) {
      TXmpProperty p;
      p.Ns = ns;
      p.Name = local;
      // The white space before the element belongs to the property, so a removal leaves no blank
      // line; the end of the parent's start tag is the lower limit.
      p.Begin = SpaceBefore(Text, at, Stack.back().TagEnd);
      // Provisional values: End() sets the final ones once the end tag is known. For an empty
      // element the value span stays empty behind the tag.
      p.ValueBegin = p.ValueEnd = end;
      p.End = end;
      // An empty element has no place between two tags where a value could go, so it can be
      // removed but not rewritten.
      p.Simple = !open.Empty;
      open.Property = int(Out.Properties.size());
      Out.Properties.push_back(std::move(p));
    }
    // Every element is pushed, wanted or not, so that each end tag pops its own entry and back()
    // is the direct parent of the next start tag.
    Stack.push_back(open);
  }

  void End() {
    if (Stack.empty()) return Fail("an end tag without its start");
    const TOpen open = Stack.back();
    Stack.pop_back();
    // An empty element has no end tag of its own in the bytes, so it ends where its start tag
    // ends.
    size_t end = open.TagEnd;
    if (!open.Empty) {
      const size_t at = size_t(XML_GetCurrentByteIndex(P));
      end = at + size_t(XML_GetCurrentByteCount(P));
      if (end > Text.size() || end <= at) return Fail("no byte positions from the parser");
      // The value ends at the '<' of the end tag. For <e>12</e> at offset 0, TagEnd is 3 and at is
      // 5, which gives the value span [3, 5) and End 9.
      if (open.Property >= 0) Out.Properties[size_t(open.Property)].ValueEnd = at;
    }
    if (open.Property >= 0) Out.Properties[size_t(open.Property)].End = end;
    // The stack runs empty only when the outermost element closes; RootEnd then bounds the search
    // for the padding.
    if (Stack.empty()) {
      RootClosed = true;
      RootEnd = end;
    }
  }

  // Expat may deliver one text in several pieces, for example around a character reference, and
  // without a terminating zero, so the pieces are appended by length. Only text directly inside
  // the property element counts.
  void Characters(const char* s, int len) {
    if (!Stack.empty() && Stack.back().Property >= 0)
      Out.Properties[size_t(Stack.back().Property)].Value.append(s, size_t(len));
  }

  void Instruction(const char* target, const char* data) {
    // Only a closing xpacket instruction after the root element is the trailer; the opening one,
    // which comes before the root, is passed over.
    if (!RootClosed || std::strcmp(target, "xpacket") != 0 || std::strncmp(data, "end", 3) != 0) return;
    const size_t at = size_t(XML_GetCurrentByteIndex(P));
    if (at > Text.size() || at < RootEnd) return Fail("no byte positions from the parser");
    Out.HasTrailer = true;
    Out.PaddingEnd = at;
    // The padding is the unbroken white space that ends at the trailer, so a comment in between
    // would limit it. It never reaches into the root element.
    Out.PaddingBegin = SpaceBefore(Text, at, RootEnd);
  }

  // Expat takes plain function pointers, so these static functions turn the user data set in Run
  // back into the object.
  static void OnStart(void* self, const XML_Char* name, const XML_Char** atts) {
    static_cast<TXmpParser*>(self)->Start(name, atts);
  }
  static void OnEnd(void* self, const XML_Char*) { static_cast<TXmpParser*>(self)->End(); }
  static void OnText(void* self, const XML_Char* s, int len) {
    static_cast<TXmpParser*>(self)->Characters(s, len);
  }
  static void OnInstruction(void* self, const XML_Char* target, const XML_Char* data) {
    static_cast<TXmpParser*>(self)->Instruction(target, data);
  }
  static void OnDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<TXmpParser*>(self)->Fail("a document type declaration, which XMP does not allow");
  }

  const std::string& Text;
  const std::vector<TXmpEdit>& Names;
  TXmpPacket& Out;
  XML_Parser P = nullptr;
  // The innermost open element is at the back.
  std::vector<TOpen> Stack;
  bool RootClosed = false;
  size_t RootEnd = 0;
  std::string Failure;
};

// The first matching edit wins when two name the same property. The pointer leads into `edits` and
// is valid only as long as that vector is unchanged.
const TXmpEdit* EditFor(const std::vector<TXmpEdit>& edits, const TXmpProperty& p) {
  for (const TXmpEdit& e : edits)
    if (e.Ns == p.Ns && e.Name == p.Name) return &e;
  return nullptr;
}

// Replaces all five special characters, so the result fits into element text as well as into an
// attribute with either kind of quote. It expects plain text: an "&amp;" passed in would come out
// as "&amp;amp;".
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// The packet without the asked properties and without its padding: what a
// copy must keep byte for byte.
std::string KeptBytes(const std::string& packet, const TXmpPacket& parsed) {
  std::string out;
  size_t from = 0;
  for (const TXmpProperty& p : parsed.Properties) {
    // Properties are in order of their start, so one that starts before `from` lies inside the one
    // just skipped, and its bytes are already gone.
    if (p.Begin < from) continue;  // inside a property already left out
    out.append(packet, from, p.Begin - from);
    from = p.End;
  }
  if (parsed.HasTrailer && parsed.PaddingBegin >= from) {
    out.append(packet, from, parsed.PaddingBegin - from);
    from = parsed.PaddingEnd;
  }
  out.append(packet, from, std::string::npos);
  return out;
}

std::string PropertyText(const TXmpEdit& e) { return "XMP " + e.Name + " (" + e.Ns + ")"; }

// Offsets into the JPEG bytes it was read from, with a copy of the packet without the signature.
struct TXmpSegmentRef {
  size_t Start = 0;   // the FF
  size_t Length = 0;  // the whole segment
  std::string Packet;
};

std::vector<TXmpSegmentRef> XmpSegments(const TBytes& jpeg) {
  std::vector<TXmpSegmentRef> out;
  TJpegLayout layout;
  // A file whose segments cannot be walked yields an empty list, so the callers find no packet to
  // change.
  if (!WalkJpegSegments(jpeg, layout)) return out;
  for (const TJpegSegment& s : layout.Segments) {
    // A segment cut short by the end of the data is left out, because its packet is incomplete.
    if (!IsXmpSegment(jpeg, s) || s.Present < s.Declared) continue;
    TXmpSegmentRef r;
    r.Start = size_t(s.Start);
    r.Length = size_t(s.WholeLength());
    r.Packet.assign(jpeg.begin() + s.PayloadStart + long(kXmpSignatureLength),
                    jpeg.begin() + s.PayloadStart + s.Present);
    out.push_back(std::move(r));
  }
  return out;
}

TBytes XmpSegmentBytes(const std::string& packet) {
  // The length field counts its own 2 bytes, the 29 of the signature and the packet, but not the
  // marker. A packet of 1000 bytes gives 1031, written as 04 07. The packet must not exceed
  // kMaxXmpPacket, which gives exactly 65535; more would not fit into two bytes.
  const size_t length = 2 + kXmpSignatureLength + packet.size();
  TBytes out = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length & 0xFF)};
  out.insert(out.end(), kXmpSignature, kXmpSignature + kXmpSignatureLength);
  out.insert(out.end(), packet.begin(), packet.end());
  return out;
}

// The JPEG bytes with the XMP segments at the given indexes replaced.
TBytes WithSegments(const TBytes& jpeg, const std::vector<TXmpSegmentRef>& segments,
                    const std::vector<std::pair<size_t, TBytes>>& replace) {
  TBytes out;
  out.reserve(jpeg.size() + 1024);
  size_t from = 0;
  // The indexes must ascend and not repeat, because `from` only moves forward: each turn copies
  // the bytes since the last replaced segment, then the new segment in place of the old one.
  for (const auto& [index, bytes] : replace) {
    const TXmpSegmentRef& s = segments[index];
    out.insert(out.end(), jpeg.begin() + long(from), jpeg.begin() + long(s.Start));
    out.insert(out.end(), bytes.begin(), bytes.end());
    from = s.Start + s.Length;
  }
  out.insert(out.end(), jpeg.begin() + long(from), jpeg.end());
  return out;
}

}  // namespace

bool ParseXmpPacket(const std::string& packet, const std::vector<TXmpEdit>& names, TXmpPacket& out,
                    std::string& error) {
  out = TXmpPacket();
  TXmpParser parser(packet, names, out);
  if (parser.Run(error)) return true;
  // The parser may have stored some properties before it failed; they are dropped so that a caller
  // does not see half a result.
  out = TXmpPacket();
  return false;
}

TXmpRewrite RewriteXmpPacket(const std::string& packet, const std::vector<TXmpEdit>& edits,
                             size_t maxLength, std::string& out, std::string& why) {
  out.clear();
  why.clear();
  TXmpPacket parsed;
  std::string error;
  if (!ParseXmpPacket(packet, edits, parsed, error)) {
    why = "its XMP packet does not parse (" + error + ")";
    return TXmpRewrite::NotParsed;
  }
  if (parsed.Properties.empty()) return TXmpRewrite::Unchanged;
  std::string text;
  size_t from = 0;
  for (const TXmpProperty& p : parsed.Properties) {
    // The packet was parsed with these same edits as names, so each property found has an edit and
    // the pointer is not null.
    const TXmpEdit& e = *EditFor(edits, p);
    // Happens when the enclosing property has just been removed: its bytes are already skipped,
    // and the inner edit has no place left in the output.
    if (p.Begin < from) {
      why = "its XMP packet holds " + PropertyText(e) + " inside another property";
      return TXmpRewrite::NotSimple;
    }
    if (e.Remove) {
      text.append(packet, from, p.Begin - from);
      from = p.End;
    } else {
      if (!p.Simple) {
        why = "its XMP packet holds " + PropertyText(e) + " not as plain text";
        return TXmpRewrite::NotSimple;
      }
      // Copies up to and including the opening quote or tag. The closing one is copied by a later
      // append, since `from` then stands at the old value's end.
      text.append(packet, from, p.ValueBegin - from);
      text += Escaped(e.Value);
      from = p.ValueEnd;
    }
  }
  const size_t paddingAt = parsed.HasTrailer ? parsed.PaddingBegin : packet.size();
  text.append(packet, from, paddingAt - from);
  if (parsed.HasTrailer) {
    std::string padding = packet.substr(parsed.PaddingBegin, parsed.PaddingEnd - parsed.PaddingBegin);
    // At this point text holds everything before the padding, so comparing its size with paddingAt
    // shows how much the edits changed. With paddingAt 3000 and 2990 bytes in text, 10 spaces are
    // added; with 3004 bytes, 4 are taken away.
    if (text.size() < paddingAt) {
      // After the padding's last space, so that its line breaks stay where they were.
      const size_t lastSpace = padding.find_last_of(' ');
      padding.insert(lastSpace == std::string::npos ? padding.size() : lastSpace + 1,
                     paddingAt - text.size(), ' ');
    } else {
      // Spaces from the padding's end (its line breaks stay), while there are.
      size_t take = text.size() - paddingAt;
      // Going backwards keeps the index valid, since an erased character moves only those behind
      // it. If the spaces run out, the packet grows by what is left in `take`.
      for (size_t i = padding.size(); i > 0 && take > 0; --i)
        if (padding[i - 1] == ' ') {
          padding.erase(i - 1, 1);
          --take;
        }
    }
    text += padding;
    text.append(packet, parsed.PaddingEnd, std::string::npos);
  }
  // Tested after the padding has absorbed what it could, so only the real growth counts against
  // the limit.
  if (text.size() > maxLength) {
    why = "its XMP packet would not fit its segment";
    return TXmpRewrite::TooLong;
  }
  out = std::move(text);
  return TXmpRewrite::Rewritten;
}

std::string XmpDateText(int year, int month, int day, int hour, int minute, int second,
                        int offsetMinutes) {
  // The sign is printed separately and the parts come from the absolute value: -330 gives
  // "-05:30". Dividing the signed number would put a minus on both parts, and would lose the sign
  // of the hours for -30.
  const int a = std::abs(offsetMinutes);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", year, month, day, hour,
                minute, second, offsetMinutes < 0 ? '-' : '+', a / 60, a % 60);
  return buf;
}

std::string XmpCoordinateText(double degrees, bool latitude) {
  // The letter carries the sign, as the number itself is written without one; zero counts as north
  // or east.
  const char letter = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
  // Whole millionths of a minute, so that the minutes never round up to 60.
  const long long units = std::llround(std::fabs(degrees) * 60.0 * 1e6);
  // One degree is 60 million units. For 52.5 there are 3150000000 units, so whole is 52 and rest
  // is 30000000, printed as "52,30.000000" and shortened to "52,30.0". A value just below 11
  // degrees that rounds up becomes "11,0.0" and not "10,60.0".
  const long long whole = units / 60000000LL;
  const long long rest = units % 60000000LL;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lld,%lld.%06lld", whole, rest / 1000000LL, rest % 1000000LL);
  std::string text = buf;
  while (text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
  return text + letter;
}

std::string XmpAltitudeText(double metres) {
  long long num = std::llround(std::fabs(metres) * 100.0);
  long long den = 100;
  // 100 has only the prime factors 2 and 5, so trying these two reduces the fraction fully. 120.5
  // metres start as 12050/100 and end as 241/2; zero becomes 0/1.
  for (long long g : {2LL, 5LL})
    while (den % g == 0 && num % g == 0) {
      num /= g;
      den /= g;
    }
  return std::to_string(num) + "/" + std::to_string(den);
}

bool IsXmpSegment(const TBytes& bytes, const TJpegSegment& segment) {
  // APP1 also carries EXIF data, so the marker alone does not decide. The length is tested before
  // the memcmp, which would otherwise read past a short payload.
  return segment.Marker == 0xE1 && segment.Present >= int64_t(kXmpSignatureLength) &&
         std::memcmp(bytes.data() + segment.PayloadStart, kXmpSignature, kXmpSignatureLength) == 0;
}

TBytes JpegWithXmpEdits(const TBytes& jpeg, const std::vector<TXmpEdit>& edits) {
  if (edits.empty()) return jpeg;
  const std::vector<TXmpSegmentRef> segments = XmpSegments(jpeg);
  std::vector<std::pair<size_t, TBytes>> replace;
  for (size_t i = 0; i < segments.size(); ++i) {
    std::string packet, why;
    // A packet that cannot be rewritten is passed over and its reason dropped here; CompareJpegXmp
    // works it out again for its Kept list. Going upwards through i gives WithSegments the
    // ascending order it needs.
    if (RewriteXmpPacket(segments[i].Packet, edits, kMaxXmpPacket, packet, why) == TXmpRewrite::Rewritten)
      replace.emplace_back(i, XmpSegmentBytes(packet));
  }
  return replace.empty() ? jpeg : WithSegments(jpeg, segments, replace);
}

TXmpProof CompareJpegXmp(const TBytes& source, const TBytes& copy, const std::vector<TXmpEdit>& edits) {
  TXmpProof proof;
  // Starts as the plain source, so a packet that is not proven keeps its source bytes and still
  // shows up as a difference in a later byte comparison.
  proof.SourceAsCopied = source;
  if (edits.empty()) return proof;
  const std::vector<TXmpSegmentRef> a = XmpSegments(source), b = XmpSegments(copy);
  // Packets are paired by position, which makes sense only with equal numbers of segments.
  if (a.size() != b.size()) {
    proof.Errors.push_back("the copy has " + std::to_string(b.size()) + " XMP segments, the source " +
                           std::to_string(a.size()));
    return proof;
  }
  std::vector<std::pair<size_t, TBytes>> proven;
  for (size_t i = 0; i < a.size(); ++i) {
    std::string rewritten, why;
    // Repeats the rewrite on the source packet only to learn whether it could take the edits; the
    // copy is then judged by its own parsed content and not against these bytes.
    const TXmpRewrite state = RewriteXmpPacket(a[i].Packet, edits, kMaxXmpPacket, rewritten, why);
    if (state == TXmpRewrite::Unchanged) continue;
    if (state != TXmpRewrite::Rewritten) {
      proof.Kept.push_back(why);  // the packet must stand as it is
      continue;
    }
    TXmpPacket pa, pb;
    std::string error;
    // The result needs no test, because the rewrite above has just parsed the same packet with the
    // same names.
    ParseXmpPacket(a[i].Packet, edits, pa, error);
    if (!ParseXmpPacket(b[i].Packet, edits, pb, error)) {
      proof.Errors.push_back("the XMP packet of the copy does not parse (" + error + ")");
      continue;
    }
    // Errors collects over all packets, so this count tells whether the current one adds any.
    const size_t errorsBefore = proof.Errors.size();
    for (const TXmpEdit& e : edits) {
      auto count = [&](const TXmpPacket& p) {
        return std::count_if(p.Properties.begin(), p.Properties.end(),
                             [&](const TXmpProperty& q) { return q.Ns == e.Ns && q.Name == e.Name; });
      };
      const auto inSource = count(pa), inCopy = count(pb);
      if (e.Remove) {
        if (inCopy != 0) proof.Errors.push_back(PropertyText(e) + " not removed in the copy");
        continue;
      }
      // A packet may hold the same property more than once, so the numbers are compared, and the
      // loop below then checks the value of each occurrence.
      if (inCopy != inSource) {
        proof.Errors.push_back(PropertyText(e) + " lost or added in the copy");
        continue;
      }
      for (const TXmpProperty& q : pb.Properties)
        if (q.Ns == e.Ns && q.Name == e.Name && q.Value != e.Value)
          proof.Errors.push_back(PropertyText(e) + " not written correctly in the copy: \"" + q.Value +
                                 "\"");
    }
    // The values were checked above and the padding may change its length, so both are left out of
    // this comparison.
    if (KeptBytes(a[i].Packet, pa) != KeptBytes(b[i].Packet, pb))
      proof.Errors.push_back("the XMP packet of the copy differs from the source's beyond the properties asked");
    if (proof.Errors.size() == errorsBefore)
      proven.emplace_back(i, TBytes(copy.begin() + long(b[i].Start), copy.begin() + long(b[i].Start + b[i].Length)));
  }
  // Only segments without an error are taken over from the copy; their indexes refer to the
  // source's list `a` and are in ascending order.
  if (!proven.empty()) proof.SourceAsCopied = WithSegments(source, a, proven);
  return proof;
}
