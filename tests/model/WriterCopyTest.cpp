// Video copies end to end: ffmpeg-made sources, exiftool and ffmpeg as
// judges; copies of copies; the write-back; proofs that refuse bad copies.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <map>
#include <sstream>

#include "WriterTestUtil.h"
#include "model/MP4Writing_Main.h"
#include "model/CopyCompare.h"
#include "support/FakeHost.h"

using namespace writertest;

namespace {

const double kNewTime = Utc(2022, 7, 8, 9, 10, 11);  // UTC; local +02:00

std::string Fixture(const std::string& name) { return std::string(VELTRANO_TEST_DATA) + "/" + name; }

void SetNewTime(TMP4File& f, double utc = kNewTime, double zone = 2.0) {
  f.NewTime.Value = utc;
  f.NewTime.ZoneOffset = zone;
  f.NewTime.HasOffset = true;
  f.NewTime.Valid = true;
  f.TimeChanged = true;
}

// exiftool's time tags of a file, by group and name ("Track1:MediaCreateDate").
std::map<std::string, std::string> ExifToolTimes(const std::string& file) {
  std::map<std::string, std::string> out;
  std::istringstream in(Shell("exiftool -s -G1 -a -time:all -Keys:CreationDate " + Quote(file)));
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 3 || line[0] != '[') continue;
    auto close = line.find(']');
    auto colon = line.find(" : ");
    if (close == std::string::npos || colon == std::string::npos) continue;
    std::string group = line.substr(1, close - 1);
    std::string name = line.substr(close + 1, colon - close - 1);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    out[group + ":" + name] = line.substr(colon + 3);
  }
  return out;
}

// The header times of mvhd, every tkhd and mdhd, and the keys creation date.
void ExpectNewTimes(const std::string& file, const std::string& utc, const std::string& local) {
  auto t = ExifToolTimes(file);
  EXPECT_EQ(t["QuickTime:CreateDate"], utc);
  EXPECT_EQ(t["QuickTime:ModifyDate"], utc);
  for (const char* track : {"Track1", "Track2"})
    for (const char* tag : {"TrackCreateDate", "TrackModifyDate", "MediaCreateDate", "MediaModifyDate"})
      EXPECT_EQ(t[std::string(track) + ":" + tag], utc) << track << " " << tag;
  EXPECT_EQ(t["Keys:CreationDate"], local);
}

std::vector<size_t> DifferingOffsets(const Bytes& a, const Bytes& b) {
  std::vector<size_t> out;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) out.push_back(i);
  return out;
}

class WriterCopyTest : public ::testing::TestWithParam<const char*> {
 protected:
  TTempDir dir_;
  TFakeHost host_;
  TScopedHost scope_{host_};
};

TEST_P(WriterCopyTest, CopyDiffersInEightBytesAndCarriesTheNewTime) {
  const std::string src = Fixture(GetParam());
  const std::string before = Sha256(src);
  auto f = LoadVideo(src);
  ASSERT_TRUE(f);
  ASSERT_FALSE(f->HasPRIM);
  f->DestName = dir_ / "copy.mp4";
  SetNewTime(*f);

  ASSERT_TRUE(CopyVideo(*f)) << (host_.ErrorLog.empty() ? "" : host_.ErrorLog[0]);
  EXPECT_TRUE(f->CopyValidated);
  ASSERT_EQ(host_.SuccessLog.size(), 1u);
  EXPECT_EQ(host_.SuccessLog[0], std::string(GetParam()) +
                                     "\n\r     OK: Copied/Validated, standard moov->free replacement");
  EXPECT_TRUE(host_.ErrorLog.empty());
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"copy.mp4"});  // no temporary file left
  EXPECT_EQ(Sha256(src), before);

  Bytes a = ReadFile(src), b = ReadFile(f->DestName);
  ASSERT_GT(b.size(), a.size());
  auto diffs = DifferingOffsets(a, b);
  ASSERT_EQ(diffs.size(), 8u);
  const int64_t moov = f->Atoms[size_t(LastRootMoovIndex(*f))].Position;
  const int64_t mvhd = f->Atoms[size_t(MarkedMvhdIndex(*f))].Position;
  EXPECT_EQ(std::string(b.begin() + moov + 4, b.begin() + moov + 8), "free");
  EXPECT_EQ(std::string(b.begin() + mvhd + 4, b.begin() + mvhd + 8), "PRIM");

  ExpectNewTimes(f->DestName, "2022:07:08 09:10:11", "2022:07:08 11:10:11+02:00");
  EXPECT_EQ(Shell("ffmpeg -v error -i " + Quote(f->DestName) + " -f null -"), "");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WriterCopyTest,
                         ::testing::Values("h264_aac.mp4", "faststart_moov_first.mp4",
                                           "quicktime_keys.mov"),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (!isalnum(uint8_t(c))) c = '_';
                           return n;
                         });

class WriterCopyOfCopyTest : public ::testing::Test {
 protected:
  TTempDir dir_;
  TFakeHost host_;
  TScopedHost scope_{host_};
};

TEST_F(WriterCopyOfCopyTest, CopyOfCopyKeepsItsPrefixAndWriteBackRestoresTheSource) {
  const std::string src = Fixture("h264_aac.mp4");
  auto f = LoadVideo(src);
  ASSERT_TRUE(f);
  f->DestName = dir_ / "copy.mp4";
  SetNewTime(*f);
  ASSERT_TRUE(CopyVideo(*f));

  // The copy, loaded again and written again: only up to its appended moov.
  auto c = LoadVideo(f->DestName);
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->HasPRIM);
  ASSERT_TRUE(c->MoovIsLast);
  EXPECT_EQ(ChooseCopyMethod(TakeCopyOrder(*c)), TCopyMethod::UpToMoov);
  c->DestName = dir_ / "copy2.mp4";
  SetNewTime(*c, Utc(2023, 1, 2, 3, 4, 5), -5.0);
  host_.SuccessLog.clear();
  ASSERT_TRUE(CopyVideo(*c)) << (host_.ErrorLog.empty() ? "" : host_.ErrorLog[0]);
  ASSERT_EQ(host_.SuccessLog.size(), 1u);
  EXPECT_EQ(host_.SuccessLog[0], "copy.mp4\n\r     OK: Copied/Validated, free-PRIM was already there");
  Bytes first = ReadFile(f->DestName), second = ReadFile(c->DestName);
  const int64_t lastMoov = c->Atoms[size_t(LastRootMoovIndex(*c))].Position;
  ASSERT_GT(second.size(), size_t(lastMoov));
  EXPECT_TRUE(std::equal(first.begin(), first.begin() + lastMoov, second.begin()));
  EXPECT_EQ(std::string(second.begin() + lastMoov + 4, second.begin() + lastMoov + 8), "moov");
  ExpectNewTimes(c->DestName, "2023:01:02 03:04:05", "2023:01:01 22:04:05-05:00");
  EXPECT_EQ(Shell("ffmpeg -v error -i " + Quote(c->DestName) + " -f null -"), "");

  // The write-back of the first copy is its source, byte for byte, with the
  // file time of the PRIM box's creation time.
  auto back = LoadVideo(f->DestName);
  back->DestName = dir_ / "orig.mp4";
  std::string error;
  ASSERT_TRUE(WriteBackMP4Copy(*back, &error)) << error;
  EXPECT_EQ(Sha256(back->DestName), Sha256(src));
  struct stat st {};
  ASSERT_EQ(::stat(back->DestName.c_str(), &st), 0);
  EXPECT_EQ(int64_t(st.st_mtim.tv_sec),
            int64_t(std::llround(DayCountToUnixSeconds(Utc(2021, 3, 4, 12, 34, 56)))));
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"copy.mp4", "copy2.mp4", "orig.mp4"}));
}

TEST_F(WriterCopyOfCopyTest, PrimSourceWithMoovNotLastGetsOOLD) {
  // A copy followed by one more root box: its moov is not last.
  const std::string src = Fixture("h264_aac.mp4");
  auto f = LoadVideo(src);
  f->DestName = dir_ / "copy.mp4";
  ASSERT_TRUE(CopyVideo(*f));
  Bytes copy = ReadFile(f->DestName);
  Bytes extra = Box("free", Bytes(16, 0));
  copy.insert(copy.end(), extra.begin(), extra.end());
  WriteFile(dir_ / "tail.mp4", copy);

  auto c = LoadVideo(dir_ / "tail.mp4");
  ASSERT_TRUE(c->HasPRIM);
  ASSERT_FALSE(c->MoovIsLast);
  c->DestName = dir_ / "oold.mp4";
  host_.SuccessLog.clear();
  ASSERT_TRUE(CopyVideo(*c)) << (host_.ErrorLog.empty() ? "" : host_.ErrorLog[0]);
  EXPECT_EQ(host_.SuccessLog[0], "tail.mp4\n\r     OK: Copied/Validated, free-PRIM was already there");
  Bytes out = ReadFile(c->DestName);
  auto diffs = DifferingOffsets(copy, out);
  ASSERT_EQ(diffs.size(), 8u);
  const int64_t mvhd = c->Atoms[size_t(MarkedMvhdIndex(*c))].Position;
  EXPECT_EQ(std::string(out.begin() + mvhd + 4, out.begin() + mvhd + 8), "OOLD");
  // Two kept headers now: the write-back refuses it.
  auto again = LoadVideo(c->DestName);
  again->DestName = dir_ / "back.mp4";
  std::string error;
  EXPECT_FALSE(WriteBackMP4Copy(*again, &error));
  EXPECT_FALSE(fs::exists(again->DestName));
}

TEST_F(WriterCopyOfCopyTest, WriteBackOfAFileWithoutPrimIsRefused) {
  auto f = LoadVideo(Fixture("h264_aac.mp4"));
  f->DestName = dir_ / "back.mp4";
  std::string error;
  EXPECT_FALSE(WriteBackMP4Copy(*f, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(dir_.Names().empty());
}

TEST_F(WriterCopyOfCopyTest, WriteBackSetsNoFileTimeFromAZeroPrimTime) {
  auto f = LoadVideo(Fixture("faststart_moov_first.mp4"));  // header times are zero
  f->DestName = dir_ / "copy.mp4";
  ASSERT_TRUE(CopyVideo(*f));
  auto c = LoadVideo(f->DestName);
  c->DestName = dir_ / "back.mp4";
  std::string error;
  ASSERT_TRUE(WriteBackMP4Copy(*c, &error)) << error;
  EXPECT_EQ(Sha256(c->DestName), Sha256(Fixture("faststart_moov_first.mp4")));
  struct stat st {};
  ASSERT_EQ(::stat(c->DestName.c_str(), &st), 0);
  EXPECT_GT(st.st_mtim.tv_sec, 1600000000);  // left as written: now, not 1904
}

// A copy whose kept moov (the root free box) was damaged after it was
// written: its write-back would be that damaged moov, not the source the
// copy was made from, whose header and tracks the appended moov still
// states. It is refused and nothing is left.
TEST_F(WriterCopyOfCopyTest, WriteBackOfACopyWhoseKeptMoovWasDamagedIsRefused) {
  auto f = LoadVideo(Fixture("h264_aac.mp4"));
  ASSERT_TRUE(f);
  f->DestName = dir_ / "copy.mp4";
  SetNewTime(*f);
  ASSERT_TRUE(CopyVideo(*f));
  const Bytes copy = ReadFile(f->DestName);
  auto loaded = LoadVideo(f->DestName);
  ASSERT_TRUE(loaded);
  auto at = [&](const std::string& path) {
    const int64_t i = loaded->FindAtomByPath(path);
    EXPECT_GE(i, 0) << path;
    return i < 0 ? size_t(0) : size_t(loaded->Atoms[size_t(i)].Position);
  };
  struct Damage {
    const char* what;
    size_t offset;
    Bytes bytes;
  };
  const Damage damages[] = {
      {"the kept trak's size set to 0", at("\\\\free\\trak[1]"), {0, 0, 0, 0}},
      {"the kept movie header's size set to 16", at("\\\\free\\PRIM"), {0, 0, 0, 16}},
      {"the kept trak's edts retyped mvhd", at("\\\\free\\trak[1]\\edts") + 4, {'m', 'v', 'h', 'd'}},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    Bytes damaged = copy;
    std::copy(d.bytes.begin(), d.bytes.end(), damaged.begin() + std::ptrdiff_t(d.offset));
    WriteFile(dir_ / "damaged.mp4", damaged);
    auto c = LoadVideo(dir_ / "damaged.mp4");
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->HasPRIM && c->MoovIsLast && c->SizeMatches);
    c->DestName = dir_ / "back.mp4";
    std::string error;
    EXPECT_FALSE(WriteBackMP4Copy(*c, &error));
    EXPECT_NE(error.find("the restored movie header and tracks are not the ones of the copy's moov"), std::string::npos)
        << error;
    EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"copy.mp4", "damaged.mp4"}));
  }
}

// ---- Proofs that refuse a bad copy ----

struct Tamper {
  const char* name;
  void (*apply)(Bytes& copy, size_t sourceSize);
  const char* errorEnd;  // the end of the error line
  // The same change made in the built moov too, as a faulty builder or
  // stream would: only reading the copy back finds it.
  bool inBuild = false;
};

class WriterProofTest : public ::testing::TestWithParam<Tamper> {
 protected:
  TTempDir dir_;
  TFakeHost host_;
  TScopedHost scope_{host_};
};

TEST_P(WriterProofTest, ABadCopyIsRemovedAndTheOldDestinationStays) {
  const Tamper& t = GetParam();
  auto f = LoadVideo(Fixture("h264_aac.mp4"));
  f->DestName = dir_ / "copy.mp4";
  WriteFile(f->DestName, Bytes{'o', 'l', 'd'});  // a copy of an earlier run
  TMP4CopyJob job;
  ASSERT_TRUE(WriteMP4Copy(TakeCopyOrder(*f), ReadWriteOptions(), job));
  ASSERT_FALSE(job.TempName.empty());
  Bytes copy = ReadFile(job.TempName);
  t.apply(copy, size_t(f->FileSize));
  WriteFile(job.TempName, copy);
  if (t.inBuild) job.NewMoov.assign(copy.begin() + std::ptrdiff_t(f->FileSize), copy.end());

  EXPECT_FALSE(ValidateMP4Copy(job));
  EXPECT_FALSE(f->CopyValidated);
  EXPECT_TRUE(host_.SuccessLog.empty());
  ASSERT_EQ(host_.ErrorLog.size(), 1u);
  const std::string& line = host_.ErrorLog[0];
  EXPECT_EQ(line.rfind("h264_aac.mp4     ERROR: ", 0), 0u) << line;
  EXPECT_TRUE(line.size() >= strlen(t.errorEnd) &&
              line.compare(line.size() - strlen(t.errorEnd), std::string::npos, t.errorEnd) == 0)
      << line;
  EXPECT_EQ(ReadFile(f->DestName), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"copy.mp4"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriterProofTest,
    ::testing::Values(
        Tamper{"oneMoreByte", [](Bytes& c, size_t) { c[100] ^= 1; }, "3 differences.."},
        Tamper{"moovNotRenamed",
               [](Bytes& c, size_t) {
                 // the source's moov at 2345: "free" back to "moov"
                 std::copy_n("moov", 4, c.begin() + 2345 + 4);
               },
               "1 differences.."},
        Tamper{"newMoovChanged", [](Bytes& c, size_t n) { c[n + 20] ^= 1; },
               "Copy does not end with the new moov, 2 differences..moov-->freemvhd-->PRIM"},
        Tamper{"byteAppended", [](Bytes& c, size_t) { c.push_back(0); },
               "Copy length is not the kept part plus the new moov, 2 differences..moov-->freemvhd-->PRIM"},
        Tamper{"cutShort", [](Bytes& c, size_t n) { c.resize(n - 10); },
               "File shorter than the part to compare 0 differences.."},
        // The first track's chunk offset (stco at 699 in the moov, its first
        // entry 16 bytes on) points elsewhere.
        Tamper{"chunkOffsetMoved", [](Bytes& c, size_t n) { c[n + 699 + 19] ^= 4; },
               "the tracks or sample tables read back are not the source's, 2 differences..moov-->freemvhd-->PRIM",
               true},
        // The first trak (116 bytes into the moov) claims more than the moov holds.
        Tamper{"trakPastItsMoov", [](Bytes& c, size_t n) { c[n + 116] = 0x7F; },
               "the boxes of the new moov do not fill it as the source's filled its moov, 2 "
               "differences..moov-->freemvhd-->PRIM",
               true},
        // A control byte in a compared type is shown as its glyph.
        Tamper{"controlByteInType", [](Bytes& c, size_t) { c[2345 + 4] = 1; },
               "2 differences..moov-->\u2776reemvhd-->PRIM"},
        // A root box after the new moov.
        Tamper{"boxAfterTheMoov",
               [](Bytes& c, size_t) { c.insert(c.end(), {0, 0, 0, 8, 'f', 'r', 'e', 'e'}); },
               "the new moov is not the last box of the copy read back, 2 differences..moov-->freemvhd-->PRIM", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A source that already holds a PRIM box is proven too: its kept prefix must
// equal the source's bytes exactly.
TEST(WriterProof, UpToMoovCopyIsProvenByItsPrefix) {
  TTempDir dir;
  TFakeHost host;
  TScopedHost scope(host);
  auto f = LoadVideo(Fixture("h264_aac.mp4"));
  f->DestName = dir / "copy.mp4";
  ASSERT_TRUE(CopyVideo(*f));
  auto c = LoadVideo(f->DestName);
  c->DestName = dir / "copy2.mp4";
  TMP4CopyJob job;
  ASSERT_TRUE(WriteMP4Copy(TakeCopyOrder(*c), ReadWriteOptions(), job));
  EXPECT_EQ(job.Method, TCopyMethod::UpToMoov);
  Bytes copy = ReadFile(job.TempName);
  copy[50] ^= 0x10;
  WriteFile(job.TempName, copy);
  host.ErrorLog.clear();
  EXPECT_FALSE(ValidateMP4Copy(job));
  ASSERT_EQ(host.ErrorLog.size(), 1u);
  EXPECT_EQ(host.ErrorLog[0], "copy.mp4     ERROR: 1 differences..");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"copy.mp4"});
}

TEST(WriterProof, NoDestinationNameWritesNothing) {
  TTempDir dir;
  TFakeHost host;
  TScopedHost scope(host);
  auto f = LoadVideo(Fixture("h264_aac.mp4"));
  EXPECT_FALSE(CopyVideo(*f));
  ASSERT_EQ(host.ErrorLog.size(), 1u);
  EXPECT_EQ(host.ErrorLog[0], "h264_aac.mp4     ERROR: not written: no destination name");
}

TEST(WriterProof, MissingCopyLogsFileNotFound) {
  TTempDir dir;
  TFakeHost host;
  TScopedHost scope(host);
  auto f = LoadVideo(Fixture("h264_aac.mp4"));
  f->DestName = dir / "copy.mp4";
  TMP4CopyJob job;  // nothing written
  job.Order = TakeCopyOrder(*f);
  EXPECT_FALSE(ValidateMP4Copy(job));
  ASSERT_EQ(host.ErrorLog.size(), 1u);
  EXPECT_EQ(host.ErrorLog[0], "h264_aac.mp4     ERROR: At least one file not found0 differences..");
}

}  // namespace
