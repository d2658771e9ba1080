// Date and GPS properties of XMP packets: found by namespace URI in either
// form, rewritten or removed in place with every other byte kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exif/imgXmp.h"

namespace {

const std::string kHead =
    "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n";
// The tail is kept apart from the trailer because the padding lies between the two.
const std::string kTail = "</rdf:RDF>\n</x:xmpmeta>\n";
const std::string kTrailer = "<?xpacket end='w'?>";

// The padding is the run of spaces before the last newline. A rewrite takes the room for longer
// values from it and gives back what shorter ones free, so its size is part of each expected
// result.
std::string Packet(const std::string& body, size_t padding = 40) {
  return kHead + body + kTail + std::string(padding, ' ') + "\n" + kTrailer;
}

// Each value has 25 characters, on which the expected paddings below rest. An edit whose property
// the packet lacks adds nothing: most cases hold only one of these two dates.
const std::vector<TXmpEdit> kNewDate = {
    {kXmpNsExif, "DateTimeOriginal", false, "2021-03-04T13:34:56+01:00"},
    {kXmpNsXmp, "CreateDate", false, "2021-03-04T13:34:56+01:00"}};
// The third field asks for removal, and the value is then left empty.
const std::vector<TXmpEdit> kClearPlace = {{kXmpNsExif, "GPSLatitude", true, ""},
                                           {kXmpNsExif, "GPSLongitude", true, ""}};

// One packet body with the edits to apply and the outcome. Expected and Padding count only when
// State is Rewritten; a Padding of 0 also marks the case where the packet has to grow.
struct TCase {
  const char* What;
  std::string Body;
  std::vector<TXmpEdit> Edits;
  TXmpRewrite State;
  std::string Expected;  // the body after the rewrite (Rewritten only)
  size_t Padding = 40;   // of the expected packet
};

TEST(XmpPacketTest, RewritesOnlyThePropertiesAskedByTheirNamespace) {
  // The leading space lets this declaration be appended directly to an element name or to another
  // attribute.
  const std::string exifNs = " xmlns:exif='http://ns.adobe.com/exif/1.0/'";
  // Each padding is 40 less the growth of the body. A date of 19 characters replaced by one of 25
  // takes 6 spaces and leaves 34; the 4 characters of "2008" take 21 and leave 19. Removal adds to
  // it: each of the two GPS attributes takes 31 characters with its newline and indentation, hence
  // 40 + 62, and the two elements take 49 and 50, hence 40 + 99. In the growing case 10 spaces
  // meet a need of 21, so none remain and the packet becomes 11 bytes longer.
  const std::vector<TCase> cases = {
      {"attribute form",
       "<rdf:Description rdf:about=''" + exifNs + " exif:DateTimeOriginal=\"2008-10-22T16:29:49\"/>\n",
       kNewDate, TXmpRewrite::Rewritten,
       "<rdf:Description rdf:about=''" + exifNs + " exif:DateTimeOriginal=\"2021-03-04T13:34:56+01:00\"/>\n", 34},
      {"element form beside other properties",
       "<rdf:Description rdf:about=''" + exifNs +
           " xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
           " <exif:ExposureTime>1/50</exif:ExposureTime>\n"
           " <xmp:CreateDate>2008-10-22T16:29:49Z</xmp:CreateDate>\n"
           "</rdf:Description>\n",
       kNewDate, TXmpRewrite::Rewritten,
       "<rdf:Description rdf:about=''" + exifNs +
           " xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
           " <exif:ExposureTime>1/50</exif:ExposureTime>\n"
           " <xmp:CreateDate>2021-03-04T13:34:56+01:00</xmp:CreateDate>\n"
           "</rdf:Description>\n",
       35},
      {"another prefix for the same namespace",
       "<rdf:Description xmlns:e='http://ns.adobe.com/exif/1.0/'><e:DateTimeOriginal>2008</e:DateTimeOriginal>"
       "</rdf:Description>\n",
       kNewDate, TXmpRewrite::Rewritten,
       "<rdf:Description xmlns:e='http://ns.adobe.com/exif/1.0/'><e:DateTimeOriginal>2021-03-04T13:34:56+01:00"
       "</e:DateTimeOriginal></rdf:Description>\n",
       19},
      {"the prefix exif bound to another namespace",
       "<rdf:Description xmlns:exif='http://example.com/exif/'><exif:DateTimeOriginal>2008</exif:DateTimeOriginal>"
       "</rdf:Description>\n",
       kNewDate, TXmpRewrite::Unchanged, ""},
      {"the name inside a structure is not the property",
       "<rdf:Description xmlns:s='http://example.com/s/'" + exifNs +
           "><s:Event rdf:parseType='Resource'><exif:DateTimeOriginal>2008</exif:DateTimeOriginal></s:Event>"
           "</rdf:Description>\n",
       kNewDate, TXmpRewrite::Unchanged, ""},
      {"attributes removed with the space before them",
       "<rdf:Description rdf:about=''" + exifNs +
           "\n  exif:GPSLatitude='43,28.02N'\n  exif:GPSLongitude='11,52.8W' exif:GPSAltitude='617/5'/>\n",
       kClearPlace, TXmpRewrite::Rewritten,
       "<rdf:Description rdf:about=''" + exifNs + " exif:GPSAltitude='617/5'/>\n", 40 + 62},
      {"elements removed with their indentation",
       "<rdf:Description" + exifNs +
           ">\n  <exif:GPSLatitude>43,28.02N</exif:GPSLatitude>\n  <exif:GPSAltitude>617/5</exif:GPSAltitude>\n"
           "  <exif:GPSLongitude>11,52.8W</exif:GPSLongitude>\n</rdf:Description>\n",
       kClearPlace, TXmpRewrite::Rewritten,
       "<rdf:Description" + exifNs + ">\n  <exif:GPSAltitude>617/5</exif:GPSAltitude>\n</rdf:Description>\n",
       40 + 99},
      {"padding too small: the packet grows",
       "<rdf:Description" + exifNs + " exif:DateTimeOriginal='2008'/>\n", kNewDate, TXmpRewrite::Rewritten,
       "<rdf:Description" + exifNs + " exif:DateTimeOriginal='2021-03-04T13:34:56+01:00'/>\n", 0},
      {"a structure where text is to be written",
       "<rdf:Description" + exifNs +
           "><exif:DateTimeOriginal><rdf:Seq><rdf:li>2008</rdf:li></rdf:Seq></exif:DateTimeOriginal>"
           "</rdf:Description>\n",
       kNewDate, TXmpRewrite::NotSimple, ""},
      {"not well-formed", "<rdf:Description" + exifNs + "><exif:DateTimeOriginal>2008</exif:DateTimeOriginal>\n",
       kNewDate, TXmpRewrite::NotParsed, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The padding case has fewer spaces than the value grows by.
    const std::string source = Packet(c.Body, std::string(c.What).rfind("padding", 0) == 0 ? 10 : 40);
    std::string out, why;
    EXPECT_EQ(RewriteXmpPacket(source, c.Edits, 65000, out, why), c.State) << why;
    if (c.State != TXmpRewrite::Rewritten) {
      // Without a rewrite there is no output, so a caller must keep the source packet and not
      // write out the empty text.
      EXPECT_EQ(out, "");
      // A reason is given exactly when something stood in the way; a packet without the properties
      // asked for is no failure.
      EXPECT_EQ(why.empty(), c.State == TXmpRewrite::Unchanged) << why;
      continue;
    }
    // The whole packet is compared, not only the property, so a change to any byte around the edit
    // would show.
    const std::string expected = kHead + c.Expected + kTail + std::string(c.Padding, ' ') + "\n" + kTrailer;
    EXPECT_EQ(out, expected);
    // As long as the padding suffices, the packet keeps its length, whether values grow or shrink.
    if (c.Padding != 0) {
      EXPECT_EQ(out.size(), source.size());
    }
    // What the rewrite says it wrote reads back through the parser.
    TXmpPacket parsed;
    std::string error;
    ASSERT_TRUE(ParseXmpPacket(out, c.Edits, parsed, error)) << error;
    // The parser returns the properties it found, so a missing one passes this loop unnoticed; the
    // comparison of the whole packet above covers that. What the loop adds is that a removed
    // property is not found again and a written value reads back the same.
    for (const TXmpProperty& p : parsed.Properties)
      for (const TXmpEdit& e : c.Edits)
        if (e.Ns == p.Ns && e.Name == p.Name) {
          EXPECT_FALSE(e.Remove) << p.Name;
          EXPECT_EQ(p.Value, e.Value);
        }
  }
}

TEST(XmpPacketTest, TooLongAndDoctypePacketsAreKept) {
  const std::string body =
      "<rdf:Description xmlns:exif='http://ns.adobe.com/exif/1.0/' exif:DateTimeOriginal='2008'/>\n";
  // Without padding the new date needs 21 more bytes, while the limit below allows only 5.
  const std::string source = Packet(body, 0);
  std::string out, why;
  EXPECT_EQ(RewriteXmpPacket(source, kNewDate, source.size() + 5, out, why), TXmpRewrite::TooLong);
  EXPECT_EQ(why, "its XMP packet would not fit its segment");
  // A document type declaration could define entities: XMP allows none.
  const std::string doctype = "<!DOCTYPE x:xmpmeta [<!ENTITY d '2008'>]>\n";
  // The part of the tail from "</x" on leaves out the closing rdf:RDF, which this packet never
  // opened. The packet is thus well-formed, and the declaration put before it is the only ground
  // for refusal.
  const std::string withDoctype = "<x:xmpmeta xmlns:x='adobe:ns:meta/'>" + kTail.substr(kTail.find("</x"));
  EXPECT_EQ(RewriteXmpPacket(doctype + withDoctype, kNewDate, 65000, out, why), TXmpRewrite::NotParsed);
  // The state alone would also fit a syntax error, so the reason has to name the declaration.
  EXPECT_NE(why.find("document type"), std::string::npos) << why;
}

TEST(XmpPacketTest, ValueTexts) {
  // The last argument is the zone offset in minutes. It is only appended: the clock time is
  // written as given and not converted. An offset of 0 is written as +00:00, not as Z.
  EXPECT_EQ(XmpDateText(2021, 3, 4, 13, 34, 56, 60), "2021-03-04T13:34:56+01:00");
  EXPECT_EQ(XmpDateText(2021, 3, 4, 2, 4, 5, -330), "2021-03-04T02:04:05-05:30");
  EXPECT_EQ(XmpDateText(1999, 12, 31, 23, 59, 59, 0), "1999-12-31T23:59:59+00:00");
  // The flag chooses the letters: true gives N or S, false E or W, by the sign of the value. The
  // degrees are whole and the rest is in minutes, 0.5 * 60 = 30, written with at least one
  // decimal.
  EXPECT_EQ(XmpCoordinateText(40.5, true), "40,30.0N");
  EXPECT_EQ(XmpCoordinateText(-3.25, false), "3,15.0W");
  EXPECT_EQ(XmpCoordinateText(43.467, true), "43,28.02N");
  // 0.8567844 * 60 = 51.407064, so the decimals are kept as far as the value needs them.
  EXPECT_EQ(XmpCoordinateText(-33.8567844, true), "33,51.407064S");
  // The rest comes to 59.9999999994 minutes, which would round to 60; it is carried into the
  // degrees instead.
  EXPECT_EQ(XmpCoordinateText(11.99999999999, false), "12,0.0E");  // minutes never reach 60
  // The altitude is taken in hundredths and reduced: 12340/100 becomes 617/5. A whole number keeps
  // the denominator 1, so the text is a fraction in each case.
  EXPECT_EQ(XmpAltitudeText(123.4), "617/5");
  EXPECT_EQ(XmpAltitudeText(-12.34), "617/50");  // of the absolute value, 1234/100 reduced
  EXPECT_EQ(XmpAltitudeText(100.0), "100/1");
}

}  // namespace
