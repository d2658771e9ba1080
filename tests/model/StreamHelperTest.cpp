// Big-endian box field access, box times and the model's streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "model/MediaFile.h"
#include "model/StreamHelper.h"
#include "platform/RuntimeText.h"
#include "support/BoxBuilder.h"
#include "support/FakeHost.h"
#include "support/ScratchDir.h"

namespace {

// The stream is built over a copy of the listed bytes and starts at position 0, so a test can read
// from the first byte at once.
TMemoryStream Mem(std::initializer_list<uint8_t> bytes) { return TMemoryStream(std::vector<uint8_t>(bytes)); }

// The writer comes in as a function pointer and gets a fresh stream, so the result is exactly what
// that one call wrote. An empty result means that it wrote nothing.
std::vector<uint8_t> Written(void (*write)(TStream&, double, int), double value, int version) {
  TMemoryStream m;
  write(m, value, version);
  return m.Vector();
}

// Whole days plus a fraction of a day, with no zone applied. The box times below are compared in
// this unit.
double Day(int y, int mo, int d, int h, int mi, int s) {
  return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, 0);
}

// Version 0 is a 4-byte and version 1 an 8-byte count of seconds since 1904. A nonzero count n
// becomes 1462 + n / 86400, because 1904-01-01 is day 1462.
TEST(BoxTime, ReadsVersion0AndVersion1Fields) {
  TMemoryStream zero = Mem({0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(ReadMP4Time(zero, 0), 0.0);  // no time stated, not 1904-01-01
  EXPECT_DOUBLE_EQ(Day(1904, 1, 1, 0, 0, 0), 1462.0);

  // 4294967295 s is 49710 whole days and 23295 s, which is 06:28:15 on day 1462 + 49710. The count
  // has to be taken as unsigned, or this would come out before 1904.
  TMemoryStream last = Mem({0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_NEAR(ReadMP4Time(last, 0), Day(2040, 2, 6, 6, 28, 15), 1e-9);

  // 2021-03-04 12:34:56 UTC is 3697706096 seconds after 1904 (as exiftool
  // reports ffmpeg's creation_time of that moment).
  TMemoryStream v1 = Mem({0, 0, 0, 0, 0xDC, 0x66, 0x84, 0x70});
  EXPECT_NEAR(ReadMP4Time(v1, 1), Day(2021, 3, 4, 12, 34, 56), 1e-9);
  // All eight bytes are consumed, so the next field of the box would be read from the right place.
  EXPECT_EQ(v1.Position(), 8);
}

// With an unknown version the width of the field is unknown too, so the reader must leave the
// position alone and the writer must add no bytes.
TEST(BoxTime, OtherVersionsReadAndWriteNothing) {
  TMemoryStream m = Mem({1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(ReadMP4Time(m, 2), 0.0);
  EXPECT_EQ(m.Position(), 0);
  EXPECT_TRUE(Written(WriteMP4Time, Day(2020, 1, 1, 0, 0, 0), 2).empty());
}

// The writer turns days into seconds since 1904, rounds them to a whole number and limits them to
// what the field can hold. Out-of-range times stop at the nearest end and never wrap round to
// another date.
TEST(BoxTime, WritesClampedAndRoundedFields) {
  // The member what is only the label for the trace; bytes holds the whole expected output, so a
  // field of the wrong width fails as well.
  struct Case { const char* what; double value; int version; std::vector<uint8_t> bytes; };
  const Case cases[] = {
      {"-1 asks for a zero field", -1.0, 0, {0, 0, 0, 0}},
      {"0 gives a zero field", 0.0, 0, {0, 0, 0, 0}},
      {"-1 in version 1", -1.0, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"before 1904", Day(1903, 12, 31, 23, 0, 0), 0, {0, 0, 0, 0}},
      {"before 1904, version 1", Day(1800, 1, 1, 0, 0, 0), 1, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"last second of version 0", Day(2040, 2, 6, 6, 28, 15), 0, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"one second later stops", Day(2040, 2, 6, 6, 28, 16), 0, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"far later stops", Day(2100, 1, 1, 0, 0, 0), 0, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"version 1 goes on", Day(2040, 2, 6, 6, 28, 16), 1, {0, 0, 0, 1, 0, 0, 0, 0}},
      {"a known moment", Day(2021, 3, 4, 12, 34, 56), 0, {0xDC, 0x66, 0x84, 0x70}},
      // 1/256 day is exactly 337.5 s, 3/256 day 1012.5 s: halves go to even.
      {"337.5 s rounds to 338", 1462.0 + 1.0 / 256, 0, {0, 0, 0x01, 0x52}},
      {"1012.5 s rounds to 1012", 1462.0 + 3.0 / 256, 0, {0, 0, 0x03, 0xF4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Written(WriteMP4Time, c.value, c.version), c.bytes);
  }
}

// Only the low 16 bits are divided by 65535, and the high 16 bits are added as they are: 1 + 65535
// / 65535 is 2.0, and 0 + 32768 / 65535 is 0.5000076.
TEST(StreamHelper, Fixed16_16DividesBy65535) {
  TMemoryStream a = Mem({0x00, 0x01, 0xFF, 0xFF});
  EXPECT_DOUBLE_EQ(ReadFixed16_16(a), 2.0);
  TMemoryStream b = Mem({0x00, 0x00, 0x80, 0x00});
  EXPECT_NEAR(ReadFixed16_16(b), 0.5000076, 1e-7);
}

// Reading a type near the end returns the characters that are left, then an empty text. It does
// not raise, so a caller has to check the length it got.
TEST(StreamHelper, Chars4StopsAtTheEnd) {
  TMemoryStream m = Mem({'a', 'b', 'c', 'd', 'e', 'f'});
  m.Seek(4);
  EXPECT_EQ(TStreamHelper(m).ReadChars4(), "ef");
  EXPECT_EQ(TStreamHelper(m).ReadChars4(), "");
}

// Missing bytes count as zero at the low end: 11 22 33 read as four bytes gives 0x11223300, not
// 0x00112233. Each short read adds one message to the host.
TEST(StreamHelper, GuardedReadsReportShortDataOnceAndUseWhatArrived) {
  // The host is declared before the scope object that refers to it, so it is destroyed after it.
  // The other order would leave the scope with a dead host.
  TFakeHost host;
  TScopedHost scoped(host);
  TMemoryStream m = Mem({0x11, 0x22, 0x33});
  EXPECT_EQ(TStreamHelper(m).ReadBE_UInt32(), 0x11223300u);
  // An assertion that stops the test, because the next line indexes the list.
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0], "function TStreamHelper.ReadBE_UInt32: uint32;  less than 4 bytes to go till end");

  TMemoryStream one = Mem({0x7F});
  EXPECT_EQ(TStreamHelper(one).ReadUI16(), 0x7F00u);
  ASSERT_EQ(host.Messages.size(), 2u);
  EXPECT_EQ(host.Messages[1], "function TStreamHelper.ReadUI16: ;  less than 2 bytes to go till end");

  // Past the end: nothing arrives, the value is zero.
  TMemoryStream past = Mem({1, 2});
  past.Seek(10);
  EXPECT_EQ(TStreamHelper(past).ReadBE_UInt32(), 0u);
  EXPECT_EQ(host.Messages.size(), 3u);
}

// These readers fill up with zeros like the guarded ones but send no message. The first three
// reads take 3 + 1 + 2 of the nine bytes, so the 32-bit read finds only 07 08 09, and the 64-bit
// read finds nothing.
TEST(StreamHelper, PlainReadsAreSilent) {
  TFakeHost host;
  TScopedHost scoped(host);
  TMemoryStream m = Mem({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09});
  EXPECT_EQ(TStreamHelper(m).ReadBE_UInt24(), 0x010203u);
  EXPECT_EQ(ReadUInt8(m), 0x04);
  EXPECT_EQ(ReadBE_UInt16Plain(m), 0x0506);
  EXPECT_EQ(ReadBE_UInt32Plain(m), 0x07080900u);
  EXPECT_EQ(ReadBE_UInt64(m), 0u);
  EXPECT_TRUE(host.Messages.empty());
}

TEST(StreamHelper, NumberTextsAndRatios) {
  TMemoryStream m = Mem({200, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(ReadUInt8Text(m), "200");
  EXPECT_EQ(ReadBE_UInt16Text(m), "65534");
  EXPECT_EQ(ReadBE_UInt32Text(m), "4294967295");
  // Two ratios in a row, each a 4-byte numerator and a 4-byte denominator. The numerator is
  // signed: 0xFFFFFFFD is -3, and -3 / 2 gives -1.5. The second one is 5 / 0.
  TMemoryStream r = Mem({0xFF, 0xFF, 0xFF, 0xFD, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 0});
  EXPECT_EQ(ReadBE_RatioText(r), "-1.5");
  EXPECT_EQ(ReadBE_Ratio(r), 0.0);  // a zero denominator gives 0
}

// The text follows a 4-byte count. The count is checked against the bytes that remain, and one
// that is itself cut off is an error too, unlike the number readers that fill up with zeros.
TEST(StreamHelper, CountedTextsAreBoundedByTheBytesThatRemain) {
  TMemoryStream ok = Mem({0, 0, 0, 3, 'a', 'b', 'c', 'd'});
  EXPECT_EQ(ReadBE_LengthString(ok), "abc");
  TMemoryStream empty = Mem({0, 0, 0, 0});
  EXPECT_EQ(ReadBE_LengthString(empty), "");
  // A length of 4 GiB - 1 over 2 bytes: an error, and nothing is allocated for it.
  TMemoryStream lying = Mem({0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'});
  EXPECT_THROW(ReadBE_LengthString(lying), EReadError);
  TMemoryStream cut = Mem({0, 0});
  EXPECT_THROW(ReadBE_LengthString(cut), EReadError);

  TMemoryStream m = Mem({'x', 'y', 'z'});
  EXPECT_EQ(ReadBytesAsText(m, 0), "");
  // Here the count is only an upper limit: a request far beyond the end returns the rest of the
  // stream without an error.
  EXPECT_EQ(ReadBytesAsText(m, 1'000'000'000'000), "xyz");
}

TEST(StreamHelper, WritesBigEndianTextsTypesAndSizes) {
  TMemoryStream m;
  TStreamHelper h(m);
  // A placeholder for the box size, which is not known until the content is written. PatchBoxSize
  // fills it in at the end.
  h.WriteBE_UInt32(0);
  h.WriteRawText("moov");
  h.WriteBE_UInt16(0xA1B2);
  h.WriteBE_UInt32(0x01020304);
  // The escape ends at x, which is not a hex digit, so this is the byte A9 followed by three
  // letters. The text goes out without a length or a closing zero.
  WriteTextToStream(m, "\xA9xyz");
  // The length is given explicitly because a text of zero bytes would end at its first byte.
  h.Stream().Write("\0\0\0\0\0\0", 6);
  ASSERT_EQ(m.Size(), 24);
  // The size of the whole stream goes into its first four bytes: 4 + 4 + 2 + 4 + 4 + 6 = 24, or
  // 0x18. This fits only a stream that holds a single box from offset 0.
  PatchBoxSize(m);
  EXPECT_EQ(m.Position(), 0);
  const std::vector<uint8_t> want = {0, 0, 0, 0x18, 'm', 'o', 'o', 'v', 0xA1, 0xB2, 1, 2, 3, 4,
                                     0xA9, 'x', 'y', 'z', 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(m.Vector(), want);

  // The type field of a box lies at offset 4, behind the size. Only those four bytes change, and
  // the position ends up behind them.
  WriteTypeAt(4, m, "free");
  EXPECT_EQ(m.Position(), 8);
  EXPECT_EQ(std::string(m.Vector().begin() + 4, m.Vector().begin() + 8), "free");
}

TEST(BoundedReader, NeverPassesItsLimit) {
  TMemoryStream m = Mem({1, 2, 3, 4, 5, 6, 7, 8});
  m.Seek(2);
  // The limit is an absolute offset in the stream, not a length: from position 2 up to 5 there are
  // three bytes.
  TBoundedReader r(m, 5);  // a box that ends at offset 5
  EXPECT_EQ(r.Remaining(), 3);
  EXPECT_EQ(r.U16(), 0x0304u);
  EXPECT_FALSE(r.Short());
  EXPECT_EQ(r.U32(), 0x05000000u);  // only one byte of the box was left
  EXPECT_TRUE(r.Short());
  // The stream holds three more bytes, but they belong to whatever follows the box, so the reader
  // stops in front of them.
  EXPECT_EQ(m.Position(), 5);
  EXPECT_EQ(r.Bytes(10), "");

  uint64_t v = 0;
  // The arguments are offset, width and limit. Bytes 4 to 7 end exactly at the limit 8, which is
  // still allowed.
  EXPECT_TRUE(PeekBE(m, 4, 4, 8, v));
  EXPECT_EQ(v, 0x05060708u);
  EXPECT_EQ(m.Position(), 5);  // a peek does not move
  // Refused in turn: an end at 9 behind the limit 8, an end at 8 behind the limit 7, and a
  // negative offset. In the last case offset plus width does not fit into 64 bits, so a wrapped
  // sum must not pass the check.
  EXPECT_FALSE(PeekBE(m, 5, 4, 8, v));
  EXPECT_FALSE(PeekBE(m, 4, 4, 7, v));
  EXPECT_FALSE(PeekBE(m, -1, 1, 8, v));
  EXPECT_FALSE(PeekBE(m, std::numeric_limits<int64_t>::max(), 8, std::numeric_limits<int64_t>::max(), v));
}

// A part refers to the same buffer as the whole, so taking one copies no media bytes. A length
// that is too large is cut to what is left, and a start behind the end gives an empty part.
TEST(ByteView, SharesOneBufferAndClampsParts) {
  TByteView whole(std::vector<uint8_t>{1, 2, 3, 4, 5, 6});
  const TByteView part = whole.Sub(2, 3);
  EXPECT_EQ(part.SharedBuffer(), whole.SharedBuffer());
  EXPECT_EQ(part.ToVector(), (std::vector<uint8_t>{3, 4, 5}));
  EXPECT_EQ(whole.Sub(4, 100).size(), 2u);
  EXPECT_EQ(whole.Sub(100, 1).size(), 0u);
  TViewStream s = part.Stream();
  EXPECT_EQ(ReadBE_UInt16Plain(s), 0x0304u);
  // The buffer goes on with 6, but the stream knows only its part: the missing low byte is read as
  // zero and not taken from the neighbour.
  EXPECT_EQ(ReadBE_UInt16Plain(s), 0x0500u);  // the view ends after 5
  EXPECT_THROW(s.Write("x", 1), EWriteError);
}

TEST(MemoryStream, GrowsOnWriteAndRaisesOnShortReads) {
  TMemoryStream m;
  // Seeking beyond the end is allowed and does not grow the stream by itself. The write that
  // follows does, and it fills the gap with zeros.
  m.Seek(3);
  m.WriteByte(9);
  EXPECT_EQ(m.Vector(), (std::vector<uint8_t>{0, 0, 0, 9}));
  m.Seek(4);
  EXPECT_THROW(m.ReadByte(), EReadError);
  EXPECT_THROW(m.Seek(-1), EStreamError);
  uint8_t b[4];
  m.Seek(2);
  // Read returns the number of bytes it got, here 2 of 4, whereas ReadByte raises when there is
  // nothing left.
  EXPECT_EQ(m.Read(b, 4), 2u);
}

// The open flags of the file descriptor that refers to path.
int OpenFlagsOf(const std::string& path) {
  // Linux lists the open descriptors of the process here as links. The test uses this to see the
  // flags a stream really opened its file with, as the stream does not show them.
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // Files are compared by identity, not by name. The error code keeps links that lead to no
    // file, such as sockets, from raising.
    if (std::filesystem::equivalent(std::filesystem::read_symlink(e.path(), ec), path, ec)) {
      std::ifstream info("/proc/self/fdinfo/" + e.path().filename().string());
      std::string key;
      while (info >> key)
        if (key == "flags:") {
          std::string octal;
          info >> octal;
          // The kernel prints the flags in octal, so base 8 is needed for the bits to match the O_
          // constants.
          return static_cast<int>(std::stol(octal, nullptr, 8));
        }
    }
  }
  return -1;
}

TEST(FileStreams, SourcesAreOpenedReadOnly) {
  TScratchDir dir;
  const std::string path = dir.File("source.mp4");
  ASSERT_TRUE(TBoxBuilder().Box("free", [](auto& b) { b.Chars("0123456789"); }).WriteFile(path));
  TFileReadStream s(path);
  const int flags = OpenFlagsOf(path);
  // This has to come first: -1 has every bit set, so the O_CLOEXEC check below would pass without
  // a descriptor having been found.
  ASSERT_NE(flags, -1);
  // O_RDONLY is zero and cannot be tested as a bit, so the access mode is masked out and compared.
  EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
  EXPECT_NE(flags & O_CLOEXEC, 0);
  // An 8-byte box header and ten characters.
  EXPECT_EQ(s.Size(), 18);
  EXPECT_EQ(s.FileName(), path);
  EXPECT_THROW(s.Write("x", 1), EWriteError);
  s.Seek(8);
  EXPECT_EQ(ReadBytesAsText(s, 100), "0123456789");
  s.Seek(1);
  // Offsets 1 to 4 hold the rest of the size, 00 00 12, and the first letter of the type. The
  // literal is split because f would otherwise be read as part of the hex escape, and the length
  // keeps the zero bytes.
  EXPECT_EQ(TStreamHelper(s).ReadChars4(), std::string("\0\0\x12" "f", 4));
  EXPECT_THROW(TFileReadStream(dir.File("missing.mp4")), EStreamError);
  EXPECT_THROW(TFileReadStream(dir.Path()), EStreamError);
}

// A named pipe under a video's or a photo's name (picked in the open
// dialog, say) is left out at once with the reason: opening it to read
// waited for a writer that never comes, and the load hung.
TEST(FileStreams, ANamedPipeIsRefusedAtOnce) {
  TScratchDir dir;
  TFakeHost host;
  TScopedHost scope(host);
  for (const char* name : {"pipe.mp4", "pipe.jpg"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.File(name);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // The load runs on its own thread so that a blocked open can be noticed after a time limit
    // instead of hanging the whole test program.
    auto load = std::async(std::launch::async, [&] {
      TMP4File f;
      std::string why;
      const bool loaded = f.LoadFile(path, &why);
      return std::make_pair(loaded, why);
    });
    if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      // Let the waiting open go, so that the test ends.
      const int w = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (w >= 0) ::close(w);
      // The thread uses path by reference, so it has to end before FAIL leaves the test.
      load.wait();
      FAIL() << "the load waited for a writer";
    }
    const auto [loaded, why] = load.get();
    EXPECT_FALSE(loaded);
    EXPECT_NE(why.find(path), std::string::npos) << why;
    EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
  }
}

TEST(FileStreams, LargeAndSmallReadsAgree) {
  TScratchDir dir;
  const std::string path = dir.File("big.bin");
  std::vector<uint8_t> bytes(300'000);
  // The second term shifts the pattern, which would otherwise repeat every 256 bytes, so that a
  // block read from the wrong place shows up.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  ASSERT_TRUE(TBoxBuilder().Raw(bytes).WriteFile(path));
  TFileReadStream s(path);
  std::vector<uint8_t> got(bytes.size());
  size_t at = 0;
  // Small and large steps alternate, so a reader that treats them differently must keep its
  // position across the change. They add up to 235545 bytes, and the read after the loop fetches
  // the other 64455.
  for (size_t step : {1u, 3u, 70'000u, 5u, 100'000u, 65'536u})
    at += s.Read(got.data() + at, std::min(step, got.size() - at));
  at += s.Read(got.data() + at, got.size() - at);
  EXPECT_EQ(at, bytes.size());
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(s.Read(got.data(), 10), 0u);
}

TEST(FileStreams, DestinationWritesAreChecked) {
  TScratchDir dir;
  const std::string path = dir.File("copy.mp4");
  {
    TFileWriteStream w(path);
    w.WriteBuffer("abcdef", 6);
    w.Seek(2);
    w.WriteByte('X');
    w.Seek(0);
    // The destination can also be read back while it is open, and the overwritten byte must
    // already be visible.
    EXPECT_EQ(ReadBytesAsText(w, 10), "abXdef");
    w.Close();
  }
  EXPECT_EQ(ReadFileBytes(path), (std::vector<uint8_t>{'a', 'b', 'X', 'd', 'e', 'f'}));
  // A full disk: the write fails loudly.
  TFileWriteStream full("/dev/full");
  std::vector<uint8_t> block(4096, 1);
  EXPECT_THROW(full.WriteBuffer(block.data(), block.size()), EWriteError);
  EXPECT_THROW(TFileWriteStream(dir.File("no/such/folder/copy.mp4")), EStreamError);
}

}  // namespace
