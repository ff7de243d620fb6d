// The `velim` program as a user runs it: one table of command lines, each with its exit status, the
// line it prints on stderr and what the files are afterwards. Inputs and what velim loads are never
// written over, a failed read leaves no output (and an earlier one as it was), no temporary file stays
// behind, not even when a signal ends the read, and the tool reads only what a host would ask the
// codecs for.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>

#include <sched.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DoqFileWriter.h"
#include "E2eSupport.h"
#include "FastProductWriter.h"
#include "MG3GoldenFile.h"
#include "MrSIDSamples.h"

namespace fs = std::filesystem;

namespace {

// "8 threads decode instead": what the kit decodes with when its setting is refused.
std::string threadsInstead() {
  cpu_set_t allowed;
  const int processors = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? std::min(CPU_COUNT(&allowed), 64) : 1;
  return std::to_string(processors) + (processors == 1 ? " thread decodes instead" : " threads decode instead");
}

// Rows and columns of a binary PNM file whose pixel bytes are all there; 0, 0 for anything else.
std::pair<int, int> pnmSize(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int columns = 0, rows = 0, maximum = 0;
  if (!(in >> magic >> columns >> rows >> maximum) || (magic != "P5" && magic != "P6")) return {0, 0};
  in.get();
  const std::string pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t sampleBytes = (magic == "P6" ? 3 : 1) * (maximum > 255 ? 2 : 1);
  if (pixels.size() != size_t(rows) * size_t(columns) * sampleBytes) return {0, 0};
  return {rows, columns};
}

// Every path under the folder, symlinks not followed.
std::set<std::string> entriesUnder(const fs::path &folder) {
  std::set<std::string> entries;
  for (const auto &entry : fs::recursive_directory_iterator(folder))
    entries.insert(entry.path().lexically_relative(folder).string());
  return entries;
}

enum class State { Unchanged, Absent, Pnm, Symlink, Json };

struct FileState {
  std::string path;  // from the work folder; "-" is what the command wrote on standard output
  State state;
  int rows = 0, columns = 0;
  unsigned mode = 0;  // with Pnm, the permissions the file must have when not 0
  std::string pointer = std::string(), value = std::string();  // with Json, a JSON pointer and its value
};

struct Case {
  std::string arguments;
  int status;
  std::string error;  // stderr without "velim: " and the newline; empty when nothing is printed
  std::vector<FileState> files;
  std::string shellBefore = std::string();  // run in the same shell before velim
  bool piped = false;                       // velim's standard output is a pipe
};

Case piped(Case c) {
  c.piped = true;
  return c;
}

Case after(const std::string &shell, Case c) {
  c.shellBefore = shell + "; ";
  return c;
}

FileState unchanged(const std::string &path) { return {path, State::Unchanged}; }
FileState absent(const std::string &path) { return {path, State::Absent}; }
FileState pnm(const std::string &path, int rows, int columns, unsigned mode = 0) {
  return {path, State::Pnm, rows, columns, mode};
}
// The standard output is JSON whose value at the pointer is `value`, written as JSON.
FileState printed(const std::string &pointer, const std::string &value) {
  return {"-", State::Json, 0, 0, 0, pointer, value};
}

// The samples and the parts of the messages that the tables share.
const std::string grey = "samples/doq/grey.doq", rgb = "samples/doq/rgb.doq", mg2 = "samples/sid/mg2rgb.sid",
                  mg3 = "samples/sid/mg3grey.sid", odd = "samples/sid/odd.sid", utm = "samples/sid/mg3utm.sid",
                  fast = "samples/fast/L71TEST_HRF.FST", band2 = "samples/fast/L71TEST_B20.FST",
                  out = " --out work/o.pgm";
const std::string noDoq = "doqcodec.so answered 2: not this format; ",
                  noSid = "; sidcodec.so answered 2: not this format";
const std::string cutShort = ": it is cut short, or its header claims more pixels than it holds",
                  renameIt = ": rename the file, or name it through a link";
const std::string noRows = ": frame 0 gives no rows: ", doqOnly = "DOQ frames are delivered ",
                  greyOnly = "DOQ grey frames are delivered at 8 bits a pixel only";
const std::string outOfRange = " is out of range: it takes numbers from ";

// A MrSID file that sidcodec.so does not open, and a frame that gives no rows, for the reason given.
Case notOpened(const std::string &file, const std::string &reason) {
  return Case{"info " + file,
              1,
              file + ": not recognised by any codec (" + noDoq +
                  "fastcodec.so answered 2: not this format; sidcodec.so answered 2: not this format: " + reason + ")",
              {}};
}
Case refusedRows(const std::string &file, const std::string &reason) {
  return Case{"read " + file + " --frame 0" + out, 1, file + noRows + reason, {absent("work/o.pgm")}};
}

class ToolCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> samples;
    ASSERT_TRUE(makeSamples(at("samples"), samples));
    // 53 x 70: odd sizes, whose halvings drop or keep a remainder.
    ASSERT_TRUE(sidsamples::writeFile(at("samples/sid/odd.sid"),
                                      mg3test::writeLosslessFile(sidsamples::mg3Sample(70, 53, 1, 8, 2))));
    // Opens, but its rows cannot be decoded.
    ASSERT_TRUE(sidsamples::writeFile(at("samples/sid/cut.sid"),
                                      sidsamples::Bytes(mg3test::kGolden.begin(), mg3test::kGolden.end() - 1)));
    // Signed samples, which sidcodec recognises but does not deliver.
    ASSERT_TRUE(sidsamples::writeFile(at("samples/sid/signed.sid"), sidsamples::writeMG2Sample({64, 48, 3, 2, 10})));
    // 53 x 71: odd on both axes.
    ASSERT_TRUE(sidsamples::writeFile(at("samples/sid/odd2.sid"),
                                      mg3test::writeLosslessFile(sidsamples::mg3Sample(71, 53, 1, 8, 2))));
    writeRefusedMrSid();
    writeRefusedDoq();
    writeFast("fastbad", "1234", {{'2', -1}}, {'4'});
    writeFast("fastnone", "12", {{'1', -1}, {'2', 2000}}, {});
    writeFast("fastgap", "123", {}, {'2'});
    longFast_ = "samples/" + std::string(250, 'f');
    writeFast(longFast_.substr(8), "12", {}, {});
    fs::create_directories(at("work"));
    fs::create_directories(at("plugins/empty"));
    std::ofstream(at("work/good.pgm"), std::ios::binary) << "P5\n1 1\n255\n\x80";
    std::ofstream(at("work/replaced.pgm"), std::ios::binary) << "P5\n1 1\n255\n\x40";
    fs::permissions(at("work/replaced.pgm"), fs::perms(0640));
    fs::create_symlink("../samples/doq/grey.doq", at("work/link.pgm"));
    fs::create_symlink("target.pgm", at("work/to-target.pgm"));
    fs::create_symlink("../samples/fastgap/L71TEST_B20.FST", at("work/to-band.pgm"));
    // fastcodec.so and its resource library in a folder beyond the resource path limit.
    longPlugins_ = "plugins/" + std::string(200, 'p') + "/" + std::string(60, 'q');
    fs::create_directories(at(longPlugins_));
    for (const char *name : {"fastcodec.so", "fastcodecenu.dll"})
      fs::copy_file(binFolder() + "/" + name, at(longPlugins_ + "/" + name));
    // fastcodec.so beside a resource library that is no library.
    fs::create_directories(at("plugins/junk"));
    fs::copy_file(binFolder() + "/fastcodec.so", at("plugins/junk/fastcodec.so"));
    std::ofstream(at("plugins/junk/fastcodecenu.dll")) << "not a library\n";
    // A FILE that reads as an option unless the options are ended.
    fs::copy_file(at("samples/doq/grey.doq"), at("-grey.doq"));
    // An RGB frame of 300 million columns: its row iterator takes 900 MB when it begins.
    doqtest::DoqFileWriter wide = doqtest::DoqFileWriter::full(1, 8, doqtest::PixelKind::Rgb);
    wide.set("SAMPLES_AND_LINES", "300000000 1");
    ASSERT_TRUE(wide.write(at("samples/doq/wide.doq"), doqtest::patternPixels(1, 8, doqtest::PixelKind::Rgb)));
    writeShortDoq();
    writeMisreadFiles();
    // Names the codecs would read as another file's: a folder separator, a drive, bytes that are no text.
    for (const char *name : {"samples/doq/a\\b.doq", "c:x.doq", "samples/doq/n\xFFm.doq"})
      fs::copy_file(at("samples/doq/grey.doq"), at(name));
    // A FAST product named in lower case.
    fs::create_directories(at("samples/lcfast"));
    for (const char *name : {"L71TEST_HRF.FST", "L71TEST_B10.FST", "L71TEST_B20.FST", "L71TEST_B30.FST"}) {
      std::string lower = name;
      for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      fs::copy_file(at(std::string("samples/fast/") + name), at("samples/lcfast/" + lower));
    }
    // sidcodec.so without qvgeo.so beside it.
    fs::create_directories(at("plugins/nogeo"));
    for (const char *name : {"sidcodec.so", "sidcodecenu.dll"})
      fs::copy_file(binFolder() + "/" + name, at(std::string("plugins/nogeo/") + name));
    keepWhatIsThere();
  }

  // DOQ files whose pixels end before those their header describes: one cut in row 36, and one whose
  // header claims 100000 x 100000 pixels over 3072.
  void writeShortDoq() {
    const doqtest::DoqFileWriter grey = doqtest::DoqFileWriter::full(48, 64, doqtest::PixelKind::Grey);
    std::vector<std::uint8_t> pixels = doqtest::patternPixels(48, 64, doqtest::PixelKind::Grey);
    greyHeader_ = grey.headerLength();
    pixels.resize(36 * 64 + 16);
    ASSERT_TRUE(grey.write(at("samples/doq/cut.doq"), pixels));
    doqtest::DoqFileWriter claims = doqtest::DoqFileWriter::minimal(48, 64, doqtest::PixelKind::Grey);
    claims.set("SAMPLES_AND_LINES", "100000 100000");
    claimsHeader_ = claims.headerLength();
    ASSERT_TRUE(claims.write(at("samples/doq/claims.doq"), doqtest::patternPixels(48, 64, doqtest::PixelKind::Grey)));
  }

  // Files whose codec's answer alone would mislead: DOQ files with a whole header followed by fewer bytes
  // than doqcodec reads its END record with (5 of 48 x 64 pixels, with LF and CR LF line ends; all 16 of a
  // 4 x 4 image, and the one of a 1 x 1 image) beside one with just enough (4 x 5), DOQ sizes beyond what the codec
  // reads or delivers; plug-in folders holding a library that is none, and one whose name holds \.
  void writeMisreadFiles() {
    const auto grey = doqtest::PixelKind::Grey;
    for (const auto &[name, lineEnd] :
         {std::make_pair("short", doqtest::LineEnd::LF), std::make_pair("shortcrlf", doqtest::LineEnd::CRLF)}) {
      const doqtest::DoqFileWriter writer = doqtest::DoqFileWriter::full(48, 64, grey, doqtest::Layout::BIP, lineEnd);
      std::vector<std::uint8_t> pixels = doqtest::patternPixels(48, 64, grey);
      pixels.resize(5);
      ASSERT_TRUE(writer.write(at(std::string("samples/doq/") + name + ".doq"), pixels));
      shortHeaders_.push_back(writer.headerLength());
    }
    for (const auto &[name, columns] : {std::make_pair("tiny", 4), std::make_pair("tiny20", 5)}) {
      const doqtest::DoqFileWriter writer = doqtest::DoqFileWriter::minimal(4, columns, grey);
      ASSERT_TRUE(
          writer.write(at(std::string("samples/doq/") + name + ".doq"), doqtest::patternPixels(4, columns, grey)));
      tinyHeader_ = writer.headerLength();
    }
    const doqtest::DoqFileWriter one = doqtest::DoqFileWriter::minimal(1, 1, grey);
    ASSERT_TRUE(one.write(at("samples/doq/one.doq"), doqtest::patternPixels(1, 1, grey)));
    oneHeader_ = one.headerLength();
    for (const auto &[name, size] :
         {std::make_pair("huge", "2147483647 2147483647"), std::make_pair("tall", "64 4000000000")}) {
      doqtest::DoqFileWriter writer = doqtest::DoqFileWriter::full(48, 64, grey);
      writer.set("SAMPLES_AND_LINES", size);
      ASSERT_TRUE(writer.write(at(std::string("samples/doq/") + name + ".doq"), doqtest::patternPixels(48, 64, grey)));
    }
    for (const char *folder : {"plugins/junkplug", "plugins/a\\b"}) {
      fs::create_directories(at(folder));
      for (const char *name : {"doqcodec.so", "doqcodecenu.dll"})
        fs::copy_file(binFolder() + "/" + name, at(std::string(folder) + "/" + name));
    }
    std::ofstream(at("plugins/junkplug/junkcodec.so")) << "not a library\n";
  }

  // What the work folder holds now is what every command must leave there.
  void keepWhatIsThere() {
    for (const std::string &entry : entriesUnder(work_.path())) {
      initial_.insert(entry);
      if (fs::is_regular_file(at(entry))) bytes_[entry] = fileBytes(at(entry));
    }
  }

  // Copies of the plug-ins, their language libraries and qvgeo.so, where OUT may name them.
  void copyPlugIns() {
    fs::create_directories(at("plugins/copy"));
    for (const char *name : {"sidcodec.so", "sidcodecenu.dll", "qvgeo.so", "doqcodec.so", "doqcodecenu.dll",
                             "fastcodec.so", "fastcodecenu.dll"})
      fs::copy_file(binFolder() + "/" + name, at(std::string("plugins/copy/") + name));
    fs::create_symlink("../plugins/copy/qvgeo.so", at("work/lib.so"));
    keepWhatIsThere();
  }

  std::string at(const std::string &path) const { return work_.path() + "/" + path; }

  // MrSID files that sidcodec.so does not open, or whose frame gives no rows.
  void writeRefusedMrSid() {
    sidsamples::Bytes mg2 = sidsamples::writeMG2Sample({64, 48, 3, 2, 0});
    mg2[5] = 2;  // version 1.2
    ASSERT_TRUE(sidsamples::writeFile(at("samples/sid/mg2v12.sid"), mg2));
    sidsamples::Bytes mg3 = mg3test::writeLosslessFile(sidsamples::mg3Sample(64, 48, 1, 8, 2));
    mg3[6] = 27;  // version 3.0.27
    ASSERT_TRUE(sidsamples::writeFile(at("samples/sid/mg3v27.sid"), mg3));
    mg3[4] = 7;  // no generation
    ASSERT_TRUE(sidsamples::writeFile(at("samples/sid/version7.sid"), mg3));
    mg3test::LosslessImage widening = sidsamples::mg3Sample(64, 48, 1, 8, 2);
    widening.header.flags |= uint64_t(1) << 17;
    ASSERT_TRUE(sidsamples::writeFile(at("samples/sid/widening.sid"), mg3test::writeLosslessFile(widening)));
    mg3test::LosslessImage planes = sidsamples::mg3Sample(64, 48, 1, 8, 2);
    planes.header.planesPerBand = 16;
    ASSERT_TRUE(sidsamples::writeFile(at("samples/sid/planes16.sid"), mg3test::writeLosslessFile(planes)));
    mg3test::LosslessImage cmyk = sidsamples::mg3Sample(64, 48, 4, 8, 2);
    cmyk.header.colorSpace = 11;
    ASSERT_TRUE(sidsamples::writeFile(at("samples/sid/cmyk.sid"), mg3test::writeLosslessFile(cmyk)));
    ASSERT_TRUE(sidsamples::writeFile(at("samples/sid/signed16.sid"),
                                      mg3test::writeLosslessFile(sidsamples::mg3Sample(64, 48, 1, 15, 2))));
    fs::copy_file(at("samples/sid/mg3grey.sid"), at("samples/sid/mg3grey.bin"));
    // Placed, with an EPSG code that is in none of GDAL's and PROJ's tables.
    mg3test::LosslessImage unknown = sidsamples::mg3Sample(64, 48, 1, 8, 2);
    unknown.record = mg3test::PropertiesRecord{};
    unknown.record->geo = std::vector<double>{440720, 3751320, 0, 0, 30, -30};
    unknown.classical = sidsamples::epsgPlacementBlock(12345, 440720, 3751320, 30);
    ASSERT_TRUE(sidsamples::writeFile(at("samples/sid/unknownepsg.sid"), mg3test::writeLosslessFile(unknown)));
  }

  // DOQ files whose header differs from a whole one in one record.
  void writeRefusedDoq() {
    const struct {
      const char *name;
      doqtest::PixelKind kind;
      const char *keyword, *value;
    } files[] = {
        {"grey16", doqtest::PixelKind::Grey, "BITS_PER_PIXEL", "16"},
        {"grey12", doqtest::PixelKind::Grey, "BITS_PER_PIXEL", "12"},
        {"grey24", doqtest::PixelKind::Grey, "BITS_PER_PIXEL", "24"},
        {"grey08", doqtest::PixelKind::Grey, "BITS_PER_PIXEL", "08"},
        {"jpeg", doqtest::PixelKind::Grey, "COMPRESSION", "JPEG"},
        {"order", doqtest::PixelKind::Grey, "RASTER_ORDER", "RIGHT_LEFT/TOP_BOTTOM"},
        {"infrared", doqtest::PixelKind::Grey, "BAND_CONTENT", "INFRARED"},
        {"bil", doqtest::PixelKind::Rgb, "BAND_ORGANIZATION", "BIL"},
        {"empty", doqtest::PixelKind::Grey, "SAMPLES_AND_LINES", "0 48"},
        {"negative", doqtest::PixelKind::Grey, "SAMPLES_AND_LINES", "64 -1"},
        {"nobits", doqtest::PixelKind::Grey, "BITS_PER_PIXEL", ""},
    };
    for (const auto &file : files) {
      doqtest::DoqFileWriter writer = doqtest::DoqFileWriter::full(48, 64, file.kind);
      if (*file.value)
        writer.set(file.keyword, file.value);
      else
        writer.remove(file.keyword);
      ASSERT_TRUE(writer.write(at(std::string("samples/doq/") + file.name + ".doq"),
                               doqtest::patternPixels(48, 64, file.kind)));
    }
  }

  void writeFast(const std::string &folder, const std::string &bands, std::map<char, long> sizeDelta,
                 std::set<char> omit) {
    fasttest::FastProduct product;
    product.folder = at("samples/" + folder);
    fs::create_directories(product.folder);
    product.bands = bands;
    product.sizeDelta = std::move(sizeDelta);
    product.omitBands = std::move(omit);
    fasttest::writeFastProduct(product);
  }

  void run(const Case &c) {
    SCOPED_TRACE(c.shellBefore + "velim " + c.arguments + (c.piped ? " | cat" : ""));
    const std::string out = captures_.path() + "/stdout", err = captures_.path() + "/stderr",
                      exit = captures_.path() + "/status";
    const std::string velim = c.shellBefore + std::string(VELIM_TOOL) + " " + c.arguments;
    std::string ignored;
    int status =
        runCommand("(cd " + work_.path() + " && " +
                       (c.piped ? "{ " + velim + " 2>" + err + " </dev/null; echo $? >" + exit + "; } | cat >" + out
                                : velim + " >" + out + " 2>" + err + " </dev/null") +
                       ")",
                   ignored, false);
    if (c.piped) status = std::stoi(fileBytes(exit));
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(fileBytes(err), c.error.empty() ? std::string() : "velim: " + c.error + "\n");
    std::set<std::string> expected = initial_;
    for (const FileState &file : c.files) {
      SCOPED_TRACE(file.path);
      const std::string path = file.path == "-" ? out : at(file.path);
      switch (file.state) {
        case State::Unchanged:
          EXPECT_EQ(fileBytes(path), bytes_.at(file.path));
          break;
        case State::Absent:
          EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
          break;
        case State::Symlink:
          EXPECT_TRUE(fs::is_symlink(path));
          break;
        case State::Json: {
          SCOPED_TRACE(file.pointer);
          const nlohmann::json printed = nlohmann::json::parse(fileBytes(path), nullptr, false);
          const nlohmann::json::json_pointer pointer(file.pointer);
          ASSERT_TRUE(printed.contains(pointer));
          EXPECT_EQ(printed.at(pointer), nlohmann::json::parse(file.value));
          break;
        }
        case State::Pnm:
          EXPECT_EQ(pnmSize(path), std::make_pair(file.rows, file.columns));
          if (file.mode) {
            EXPECT_EQ(unsigned(fs::status(path).permissions() & fs::perms::mask), file.mode);
          }
          if (file.path != "-") expected.insert(file.path);
          break;
      }
    }
    // Nothing else was made: no temporary file stays behind.
    const std::set<std::string> entries = entriesUnder(work_.path());
    std::vector<std::string> made, gone;
    std::set_difference(entries.begin(), entries.end(), expected.begin(), expected.end(), std::back_inserter(made));
    std::set_difference(expected.begin(), expected.end(), entries.begin(), entries.end(), std::back_inserter(gone));
    EXPECT_EQ(made, std::vector<std::string>{});
    EXPECT_EQ(gone, std::vector<std::string>{});
    for (const std::string &entry : entries)
      if (!initial_.count(entry)) fs::remove(at(entry));
  }

  TempFolder work_, captures_;
  std::string longPlugins_, longFast_;
  std::uint32_t greyHeader_ = 0, claimsHeader_ = 0, tinyHeader_ = 0, oneHeader_ = 0;
  std::vector<std::uint32_t> shortHeaders_;
  std::set<std::string> initial_;
  std::map<std::string, std::string> bytes_;
};

TEST_F(ToolCommands, EachCommandLineEndsAsItShould) {
  copyPlugIns();
  const std::string taken = " is read by this command; choose another --out";
  const std::string longResource = longPlugins_ + "/fastcodecenu.dll";
  const std::string copy = " --plugin-dir plugins/copy", loaded = " is loaded by velim; choose another --out",
                    gap = "samples/fastgap/L71TEST_HRF.FST", gapBand = "samples/fastgap/L71TEST_B20.FST";
  const Case cases[] = {
      // An input is never written over, under any name.
      {"read " + grey + " --frame 0 --out " + grey, 1, grey + taken, {unchanged(grey)}},
      {"read " + mg2 + " --frame 0 --out " + mg2, 1, mg2 + taken, {unchanged(mg2)}},
      {"read " + grey + " --frame 0 --out work/link.pgm",
       1,
       "work/link.pgm is the same file as " + grey + ", which this command reads; choose another --out",
       {unchanged(grey), {"work/link.pgm", State::Symlink}}},
      {"read " + fast + " --frame 1 --out " + band2, 1, band2 + taken, {unchanged(band2)}},
      {"read samples/fast/L71TEST_B10.FST --frame 0 --out " + fast, 1, fast + taken, {unchanged(fast)}},
      // Nor are the plug-ins, their language libraries, qvgeo.so (loaded for the image's coordinate system,
      // or not yet) or any other library velim loads, nor a band file the header names that is missing.
      {"read " + utm + " --frame 0 --out plugins/copy/sidcodec.so" + copy,
       1,
       "plugins/copy/sidcodec.so" + loaded,
       {unchanged("plugins/copy/sidcodec.so")}},
      {"read " + utm + " --frame 0 --out plugins/copy/sidcodecenu.dll" + copy,
       1,
       "plugins/copy/sidcodecenu.dll" + loaded,
       {unchanged("plugins/copy/sidcodecenu.dll")}},
      {"read " + utm + " --frame 0 --out plugins/copy/doqcodec.so" + copy,
       1,
       "plugins/copy/doqcodec.so" + loaded,
       {unchanged("plugins/copy/doqcodec.so")}},
      {"read " + utm + " --frame 0 --out plugins/copy/fastcodecenu.dll" + copy,
       1,
       "plugins/copy/fastcodecenu.dll" + loaded,
       {unchanged("plugins/copy/fastcodecenu.dll")}},
      {"read " + utm + " --frame 0 --out plugins/copy/qvgeo.so" + copy,
       1,
       "plugins/copy/qvgeo.so" + loaded,
       {unchanged("plugins/copy/qvgeo.so")}},
      {"read " + grey + " --frame 0 --out work/lib.so" + copy,
       1,
       "work/lib.so is the same file as plugins/copy/qvgeo.so, which velim loads; choose another --out",
       {unchanged("plugins/copy/qvgeo.so"), {"work/lib.so", State::Symlink}}},
      {"read " + gap + " --frame 0 --out " + gapBand,
       1,
       gapBand + " is named by " + gap + ", which this command reads; choose another --out",
       {absent(gapBand)}},
      {"read " + gap + " --frame 0 --out work/to-band.pgm",
       1,
       "work/to-band.pgm is the same file as " + gapBand + ", which " + gap + " names; choose another --out",
       {absent(gapBand), {"work/to-band.pgm", State::Symlink}}},
      {"read " + gap + " --frame 1 --out work/../" + gapBand,
       1,
       "work/../" + gapBand + " is named by " + gap + ", which this command reads; choose another --out",
       {absent(gapBand)}},
      // A failed read leaves an earlier output as it was; a whole one replaces it, keeping its permissions.
      {"read samples/sid/cut.sid --frame 0 --out work/good.pgm",
       1,
       "samples/sid/cut.sid: row 0 of 4 cannot be read: the file ends after 94 bytes, where a coded plane of 3 "
       "bytes at byte 92 needs 95: it is cut short, or its header or planes claim more than it holds",
       {unchanged("work/good.pgm")}},
      {"read " + grey + " --frame 0 --out work/replaced.pgm", 0, "", {pnm("work/replaced.pgm", 48, 64, 0640)}},
      {"read " + grey + " --frame 0 --out work/to-target.pgm",
       0,
       "",
       {{"work/to-target.pgm", State::Symlink}, pnm("work/target.pgm", 48, 64)}},
      {"read " + rgb + " --frame 0 --out -", 0, "", {pnm("-", 48, 64)}},
      {"read " + grey + " --frame 0 --out /dev/null", 0, "", {}},
      {"read " + grey + " --frame 0 --out work", 1, "cannot write work: Is a directory", {}},
      // A pipe reached through the names of the standard output and of descriptors is written directly.
      piped({"read " + rgb + " --frame 0 --out /dev/stdout", 0, "", {pnm("-", 48, 64)}}),
      piped({"read " + rgb + " --frame 0 --out /proc/self/fd/1", 0, "", {pnm("-", 48, 64)}}),
      piped({"read " + rgb + " --frame 0 --out /dev/fd/3 3>&1", 0, "", {pnm("-", 48, 64)}}),
      {"read " + grey + " --frame 0 --out /dev/fd/9", 1, "cannot write /dev/fd/9: Bad file descriptor", {}},
      // A write beyond the file size limit fails as such; nothing is left of it.
      after("ulimit -f 1", {"read " + grey + " --frame 0 --out work/good.pgm",
                            1,
                            "cannot write work/good.pgm: File too large",
                            {unchanged("work/good.pgm")}}),
      after(
          "ulimit -f 1",
          {"read " + grey + " --frame 0" + out, 1, "cannot write work/o.pgm: File too large", {absent("work/o.pgm")}}),
      // Frames out of range, for every codec.
      {"read " + mg3 + " --frame 5" + out,
       1,
       mg3 + ": frame 5 is out of range: the file has 1 frame",
       {absent("work/o.pgm")}},
      {"read " + mg2 + " --frame 1" + out, 1, mg2 + ": frame 1 is out of range: the file has 1 frame", {}},
      {"read " + grey + " --frame 1" + out, 1, grey + ": frame 1 is out of range: the file has 1 frame", {}},
      {"read " + fast + " --frame 3" + out, 1, fast + ": frame 3 is out of range: the file has 3 frames", {}},
      // Sub-sampled sizes: those the frame delivers, and those between or beyond its levels.
      {"read " + mg3 + " --frame 0" + out + " --subsample 24,32", 0, "", {pnm("work/o.pgm", 24, 32)}},
      {"read " + mg3 + " --frame 0" + out + " --subsample 12,16", 0, "", {pnm("work/o.pgm", 12, 16)}},
      {"read " + mg2 + " --frame 0" + out + " --subsample 24,32", 0, "", {pnm("work/o.pgm", 24, 32)}},
      {"read " + mg3 + " --frame 0" + out + " --subsample 30,40",
       1,
       mg3 + ": --subsample 30,40: this frame delivers 24,32 or 48,64 near that size",
       {absent("work/o.pgm")}},
      {"read " + mg3 + " --frame 0" + out + " --subsample 6,8",
       1,
       mg3 + ": --subsample 6,8: that is this frame's size at level 3, but the frame delivers levels down to 2 only; "
             "this frame delivers 12,16 near that size",
       {}},
      {"read " + mg3 + " --frame 0" + out + " --subsample 24,10",
       1,
       mg3 + ": --subsample 24,10: this frame delivers 24,32 near that size",
       {}},
      {"read " + odd + " --frame 0" + out + " --subsample 27,35", 0, "", {pnm("work/o.pgm", 27, 35)}},
      {"read " + odd + " --frame 0" + out + " --subsample 26,35", 0, "", {pnm("work/o.pgm", 26, 35)}},
      {"read " + odd + " --frame 0" + out + " --subsample 20,30",
       1,
       odd + ": --subsample 20,30: this frame delivers 13,17 or 14,18 or 26,35 or 27,35 near that size",
       {}},
      // The remainder is dropped on both axes or kept on both.
      {"read samples/sid/odd2.sid --frame 0" + out + " --subsample 26,35", 0, "", {pnm("work/o.pgm", 26, 35)}},
      {"read samples/sid/odd2.sid --frame 0" + out + " --subsample 27,36", 0, "", {pnm("work/o.pgm", 27, 36)}},
      {"read samples/sid/odd2.sid --frame 0" + out + " --subsample 26,36",
       1,
       "samples/sid/odd2.sid: --subsample 26,36: this frame delivers 13,17 or 14,18 or 26,35 or 27,36 near that size",
       {}},
      {"read " + mg3 + " --frame 0" + out + " --region 8,16,39,47 --subsample 16,16",
       0,
       "",
       {pnm("work/o.pgm", 16, 16)}},
      {"read " + mg3 + " --frame 0" + out + " --region 8,16,39,47 --subsample 20,20",
       1,
       mg3 + ": --subsample 20,20: this region delivers 16,16 or 32,32 near that size",
       {}},
      {"read " + grey + " --frame 0" + out + " --subsample 48,64", 0, "", {pnm("work/o.pgm", 48, 64)}},
      {"read " + grey + " --frame 0" + out + " --subsample 24,32",
       1,
       grey + ": the frame does not deliver sub-sampled rows",
       {}},
      // Plug-in folders that give no codec.
      {"codecs --plugin-dir plugins/none", 1, "the plug-in folder plugins/none does not exist", {}},
      {"codecs --plugin-dir " + grey, 1, "the plug-in folder " + grey + " is not a folder", {}},
      {"codecs --plugin-dir plugins/empty", 1, "the plug-in folder plugins/empty holds no plug-in (*codec.so)", {}},
      {"info --plugin-dir plugins/none " + grey, 1, "the plug-in folder plugins/none does not exist", {}},
      {"read --plugin-dir plugins/empty " + grey + " --frame 0" + out,
       1,
       "the plug-in folder plugins/empty holds no plug-in (*codec.so)",
       {absent("work/o.pgm")}},
      {"codecs --plugin-dir " + longPlugins_,
       1,
       "fastcodec.so makes no codec: its language resource library fastcodecenu.dll is beside it, but its path has " +
           std::to_string(longResource.size()) +
           " characters where the plug-ins take at most 259; move them to a shorter folder",
       {}},
      {"codecs --plugin-dir plugins/junk",
       1,
       "fastcodec.so makes no codec: its language resource library fastcodecenu.dll is beside it but does not load",
       {}},
      // GDAL's and PROJ's own lines never reach stderr: an EPSG code they do not know leaves the image
      // without a coordinate-system text, and a failure is still one line.
      {"info samples/sid/unknownepsg.sid", 0, "", {}},
      {"read samples/sid/unknownepsg.sid --frame 0" + out, 0, "", {pnm("work/o.pgm", 48, 64)}},
      {"read samples/sid/unknownepsg.sid --frame 0" + out + " --subsample 10,10",
       1,
       "samples/sid/unknownepsg.sid: --subsample 10,10: this frame delivers 12,16 near that size",
       {}},
      {"info samples/sid/signed16.sid",
       1,
       "samples/sid/signed16.sid: not recognised by any codec (" + noDoq +
           "fastcodec.so answered 2: not this format; sidcodec.so answered 1: a MrSID file whose samples are not "
           "delivered: the image's samples are signed 16-bit; MrSID frames are delivered from unsigned 8- and "
           "16-bit samples only)",
       {}},
      {"info samples/sid/signed.sid",
       1,
       "samples/sid/signed.sid: not recognised by any codec (doqcodec.so answered 2: not this format; fastcodec.so "
       "answered 2: not this format; sidcodec.so answered 1: a MrSID file whose samples are not delivered: the "
       "image's samples are signed 8-bit; MrSID frames are delivered from unsigned 8- and 16-bit samples only)",
       {}},
  };
  for (const Case &c : cases) run(c);
}

// Command lines that are not understood are refused before anything is read (exit status 2); "--" ends
// the options; every message is one line.
TEST_F(ToolCommands, ACommandLineNotUnderstoodIsRefusedFirst) {
  const Case cases[] = {
      {"read " + grey + " --regoin 0,0,9,9 --frame 0" + out, 2, "unknown option --regoin", {absent("work/o.pgm")}},
      {"read " + grey + " --sub-sample 12,16 --frame 0" + out, 2, "unknown option --sub-sample", {}},
      {"read samples/missing.doq --bogus x", 2, "unknown option --bogus", {}},
      {"codecs --region 0,0,9,9", 2, "codecs does not take --region", {}},
      {"info --frame 3 " + grey, 2, "info does not take --frame", {}},
      {"read " + grey + " --frame 0 --frame 1" + out, 2, "--frame is given twice", {}},
      {"read " + grey + " --frame 0 --out work/a.pgm --out work/b.pgm",
       2,
       "--out is given twice",
       {absent("work/a.pgm"), absent("work/b.pgm")}},
      {"read " + grey + " --frame=0" + out, 2, "write --frame 0, not --frame=0", {}},
      {"read " + grey + " " + rgb + " --frame 0" + out, 2, "read takes one FILE; " + rgb + " is one too many", {}},
      {"info " + grey + " " + rgb, 2, "info takes one FILE; " + rgb + " is one too many", {}},
      {"codecs " + grey, 2, "codecs takes no FILE; " + grey + " is one too many", {}},
      {"read --frame 0" + out, 2, "read needs a FILE", {}},
      {"read " + grey + out, 2, "read needs --frame N", {}},
      {"read " + grey + " --frame 0", 2, "read needs --out OUT", {}},
      {"read " + grey + " --frame x" + out, 2, "--frame needs a frame number (0 or more), not x", {}},
      {"read " + grey + " --frame 0" + out + " --region 1,2,3", 2, "--region needs ROW0,COL0,ROW1,COL1, not 1,2,3", {}},
      {"read " + grey + " --frame 0" + out + " --subsample 0,5", 2, "--subsample needs ROWS,COLS above 0, not 0,5", {}},
      {"read " + grey + " --frame 0 --out", 2, "--out needs a value", {}},
      {"read " + grey + " --frame 0 --out ''", 2, "--out needs a file name", {}},
      {"info ''", 2, "info needs a FILE name, not an empty one", {}},
      {"read '' --frame 0" + out, 2, "read needs a FILE name, not an empty one", {}},
      {"codecs --plugin-dir ''", 2, "--plugin-dir needs a folder name", {}},
      {"bogus", 2, "unknown command bogus; `velim --help` lists the commands", {}},
      // Numbers beyond the host interface's are out of range.
      {"read " + grey + " --frame 4294967296" + out, 2, "--frame 4294967296" + outOfRange + "0 to 2147483647", {}},
      {"read " + grey + " --frame 0" + out + " --subsample 99999999999,1",
       2,
       "--subsample 99999999999,1" + outOfRange + "1 to 2147483647",
       {}},
      {"read " + grey + " --frame 0" + out + " --region 0,0,1,-99999999999",
       2,
       "--region 0,0,1,-99999999999" + outOfRange + "-2147483648 to 2147483647",
       {}},
      // "--" ends the options; a name that begins with "-" is an option before it.
      {"info -- -grey.doq", 0, "", {}},
      {"read --frame 0" + out + " -- -grey.doq", 0, "", {pnm("work/o.pgm", 48, 64)}},
      {"info -grey.doq",
       2,
       "unknown option -grey.doq; a FILE whose name begins with - is written after -- (-- -grey.doq) or as "
       "./-grey.doq",
       {}},
      {"info ./-grey.doq", 0, "", {}},
      // Control characters of a name are written as escapes: every message is one line.
      {"info \"$(printf 'samples/a\\nb\\033.doq')\"",
       1,
       "cannot read samples/a\\nb\\x1B.doq: No such file or directory",
       {}},
  };
  for (const Case &c : cases) run(c);
}

// Where a codec answers only that it does not take a file, or a frame gives no rows or a row cannot be
// read, velim says what the file holds, as the codecs' own code finds it; and `velim info` says what a
// frame is, by name as well as by number.
TEST_F(ToolCommands, EachRefusalSaysWhatTheFileHolds) {
  // A whole DOQ header of `header` bytes followed by 5 of the 3072 bytes of its pixels, where doqcodec reads
  // its END record with `needed` bytes after it.
  const auto pixelsCut = [&](const std::string &file, std::uint32_t header, int needed) {
    return file + ": not recognised by any codec (doqcodec.so answered 2: not this format: the header (" +
           std::to_string(header) +
           " bytes, to its END_USGS_HEADER record) is whole, but its pixels are cut short: the file ends after " +
           std::to_string(header + 5) + " bytes, where the header and its 48 rows of 64 bytes need " +
           std::to_string(header + 48 * 64) +
           "; doqcodec.so reads each header record as 100 bytes, so it takes a header only when at least " +
           std::to_string(needed) + " bytes follow it; fastcodec.so answered 2: not this format" + noSid + ")";
  };
  const Case cases[] = {
      // What each codec's answer means, and which band files keep a FAST product from opening.
      {"info samples/fastbad/L71TEST_HRF.FST",
       1,
       "samples/fastbad/L71TEST_HRF.FST: not recognised by any codec (" + noDoq +
           "fastcodec.so answered 3: the header is valid but some of its band files cannot be read: L71TEST_B20.FST "
           "has "
           "287 bytes, L71TEST_B40.FST is not found in samples/fastbad/ (288 to 299 bytes are expected)" +
           noSid + ")",
       {}},
      {"read samples/fastnone/L71TEST_B20.FST --frame 0" + out,
       1,
       "samples/fastnone/L71TEST_B20.FST: not recognised by any codec (" + noDoq +
           "fastcodec.so answered 1: the header is valid but none of its band files can be read: L71TEST_B10.FST has "
           "287 bytes, L71TEST_B20.FST has 2288 bytes (288 to 299 bytes are expected)" +
           noSid + ")",
       {absent("work/o.pgm")}},
      // What the file holds that its codec does not take, in a user's words.
      notOpened("samples/sid/mg2v12.sid", "MG2 version 1.2 is not one the kit reads"),
      notOpened("samples/sid/widening.sid", "the MG3 image is stored with the output-widening flag, which is not read"),
      notOpened("samples/sid/planes16.sid",
                "the MG3 image has 16 planes a band; MG3 images are read with 32 planes a band only"),
      notOpened("samples/sid/mg3grey.bin",
                "the file is a MrSID file, but sidcodec.so recognises MrSID files by the extension .sid only"),
      {"info " + longFast_ + "/L71TEST_HRF.FST",
       1,
       longFast_ + "/L71TEST_HRF.FST: not recognised by any codec (" + noDoq +
           "fastcodec.so answered 2: not this format: its folder, as given, has 258 characters; FAST products are "
           "found only in folders of up to 254" +
           noSid + ")",
       {}},
      refusedRows("samples/sid/cmyk.sid",
                  "the image is CMYK (4 bands); MrSID frames are delivered as grey (1 band) or RGB (3 bands) only"),
      refusedRows("samples/doq/grey16.doq", "the header says 16 bits a pixel for grey bands; " + greyOnly),
      refusedRows("samples/doq/grey12.doq", "the header says 12 bits a pixel for grey bands; " + greyOnly),
      refusedRows("samples/doq/grey24.doq", "the header says 24 bits a pixel for grey bands; " + greyOnly),
      refusedRows("samples/doq/jpeg.doq",
                  "the header says COMPRESSION JPEG; " + doqOnly + "from uncompressed pixels only (COMPRESSION NONE)"),
      refusedRows("samples/doq/order.doq", "the header says RASTER_ORDER RIGHT_LEFT/TOP_BOTTOM; " + doqOnly +
                                               "from rows stored from the top, each from the left "
                                               "(LEFT_RIGHT/TOP_BOTTOM), only"),
      refusedRows("samples/doq/infrared.doq", "the header's BAND_CONTENT says INFRARED; " + doqOnly +
                                                  "as grey (BAND_CONTENT BLACK&WHITE) or RGB (RED, GREEN, BLUE) only"),
      refusedRows("samples/doq/bil.doq", "the header says BAND_ORGANIZATION BIL; " + doqOnly +
                                             "in RGB from pixel-interleaved bands (BIP) only"),
      refusedRows("samples/doq/empty.doq",
                  "the header's SAMPLES_AND_LINES record gives 0 columns and 48 rows, a "
                  "size not above 0, so the frame has 0 rows and 0 columns"),
      refusedRows("samples/doq/negative.doq",
                  "the header's SAMPLES_AND_LINES record gives 64 columns and -1 rows, a "
                  "size not above 0, so the frame has 0 rows and 0 columns"),
      // doqcodec reads BITS_PER_PIXEL as a number.
      {"read samples/doq/grey08.doq --frame 0" + out, 0, "", {pnm("work/o.pgm", 48, 64)}},
      {"info samples/doq/nobits.doq",
       1,
       "samples/doq/nobits.doq: not recognised by any codec (doqcodec.so answered 2: not this format: the file begins "
       "as a DOQ header, but doqcodec.so finds no BITS_PER_PIXEL record in it; fastcodec.so answered 2: not this "
       "format" +
           noSid + ")",
       {}},
      // Pixels that end before those the header describes, said in the file's terms.
      {"read samples/doq/cut.doq --frame 0" + out,
       1,
       "samples/doq/cut.doq: row 36 of 48 cannot be read: the file ends after " +
           std::to_string(greyHeader_ + 36 * 64 + 16) + " bytes, where its header of " + std::to_string(greyHeader_) +
           " bytes and 48 rows of 64 bytes need " + std::to_string(greyHeader_ + 48 * 64) + cutShort,
       {absent("work/o.pgm")}},
      {"read samples/doq/claims.doq --frame 0" + out,
       1,
       "samples/doq/claims.doq: row 0 of 100000 cannot be read: the file ends after " +
           std::to_string(claimsHeader_ + 3072) + " bytes, where its header of " + std::to_string(claimsHeader_) +
           " bytes and 100000 rows of 100000 bytes need " + std::to_string(claimsHeader_ + 10000000000LL) + cutShort,
       {absent("work/o.pgm")}},
      // Names that the codecs would read as another file's are refused as such; the same file reads under
      // a name they take as it is.
      {"info 'samples/doq/a\\b.doq'",
       1,
       "samples/doq/a\\b.doq: the codecs read \\ in a name as a folder separator, so they would open "
       "samples/doq/a/b.doq" +
           renameIt,
       {}},
      {"info c:x.doq",
       1,
       "c:x.doq: the codecs read a name that begins with a letter and a colon as a Windows drive: write ./c:x.doq",
       {}},
      {"info ./c:x.doq", 0, "", {}},
      {"info \"$(printf 'samples/doq/n\\377m.doq')\"",
       1,
       "samples/doq/n\\xFFm.doq: the name is not UTF-8 text, which the codecs take names as" + renameIt,
       {}},
      {"info samples/lcfast/l71test_hrf.fst",
       1,
       "samples/lcfast/l71test_hrf.fst: not recognised by any codec (" + noDoq +
           "fastcodec.so answered 2: not this format: the name ends in _hrf, and fastcodec.so takes FAST files by "
           "upper-case suffixes only (_HRF)" +
           noSid + ")",
       {}},
      notOpened("samples/sid/mg3v27.sid", "MG3 file version 3.0.27.t is not one the kit reads"),
      notOpened("samples/sid/version7.sid",
                "the file begins as a MrSID file, but its version byte 7 names no generation the kit reads"),
      // The decoding threads' setting: a refused one is said as velim's, an empty one is none.
      after("export QV_DECODE_THREADS=0",
            {"read " + mg3 + " --frame 0" + out,
             0,
             "QV_DECODE_THREADS \"0\" is refused (it takes a whole number from 1 to 64): " + threadsInstead(),
             {pnm("work/o.pgm", 48, 64)}}),
      after("export QV_DECODE_THREADS=", {"read " + mg3 + " --frame 0" + out, 0, "", {pnm("work/o.pgm", 48, 64)}}),
      // A library of the kit that cannot be loaded is said as velim's.
      {"info " + utm + " --plugin-dir plugins/nogeo",
       0,
       "sidcodec.so: images get no coordinate-system text (WKT), a library could not be loaded: "
       "plugins/nogeo/qvgeo.so: cannot open shared object file: No such file or directory",
       {}},
      // What `velim info` says of a frame: its levels, the sizes --subsample takes; colour and data model,
      // units and sample formats by name as well as by number; the frame's size in its correlation.
      {"info " + odd,
       0,
       "",
       {printed("/frames/0/levels", R"([{"level": 0, "sizes": ["53,70"]}, {"level": 1, "sizes": ["26,35", "27,35"]},
                                        {"level": 2, "sizes": ["13,17", "14,18"]}])")}},
      {"info " + mg2,
       0,
       "",
       {printed("/frames/0/colorModelName", R"("RGB")"), printed("/frames/0/dataModelName", R"("RGB pixel")"),
        printed("/frames/0/levels/2/sizes", R"(["12,16"])")}},
      {"info " + utm,
       0,
       "",
       {printed("/frames/0/correlation/units", "4"), printed("/frames/0/correlation/unitsName", R"("metres")"),
        printed("/frames/0/correlation/imageSize", R"({"width": 64, "height": 48})")}},
      {"info " + grey,
       0,
       "",
       {printed("/frames/0/levels", R"([{"level": 0, "sizes": ["48,64"]}])"),
        printed("/frames/0/colorModelName", R"("grey")"), printed("/frames/0/dataModelName", R"("byte")"),
        printed("/frames/0/correlation/unitsName", R"("metres")"),
        printed("/frames/0/correlation/imageSize", R"({"width": 64, "height": 48})")}},
      {"info " + fast,
       0,
       "",
       {printed("/frames/0/properties/0/value",
                R"({"sampleFormat": 0, "sampleFormatName": "unsigned integer", "delivered": 0,
                    "deliveredName": "unsigned integer"})"),
        printed("/frames/0/correlation/imageSize", R"({"width": 64, "height": 48})")}},
      // A whole DOQ header followed by fewer bytes than doqcodec reads its END record with is said as such,
      // with where the file ends and what its pixels need, or that they are all there; a size the codec
      // does not read or deliver is said as the header gives it.
      {"read samples/doq/short.doq --frame 0" + out,
       1,
       pixelsCut("samples/doq/short.doq", shortHeaders_[0], 20),
       {absent("work/o.pgm")}},
      {"info samples/doq/shortcrlf.doq", 1, pixelsCut("samples/doq/shortcrlf.doq", shortHeaders_[1], 19), {}},
      {"info samples/doq/tiny.doq",
       1,
       "samples/doq/tiny.doq: not recognised by any codec (doqcodec.so answered 2: not this format: the header (" +
           std::to_string(tinyHeader_) +
           " bytes, to its END_USGS_HEADER record) and its 4 rows of 4 bytes are whole, but doqcodec.so reads each "
           "header record as 100 bytes, so it takes a header only when at least 20 bytes follow it, and 16 do; "
           "fastcodec.so answered 2: not this format" +
           noSid + ")",
       {}},
      {"info samples/doq/one.doq",
       1,
       "samples/doq/one.doq: not recognised by any codec (doqcodec.so answered 2: not this format: the header (" +
           std::to_string(oneHeader_) +
           " bytes, to its END_USGS_HEADER record) and its 1 row of 1 byte are whole, but doqcodec.so reads each "
           "header record as 100 bytes, so it takes a header only when at least 20 bytes follow it, and 1 does; "
           "fastcodec.so answered 2: not this format" +
           noSid + ")",
       {}},
      {"read samples/doq/tiny20.doq --frame 0" + out, 0, "", {pnm("work/o.pgm", 4, 5)}},
      refusedRows("samples/doq/huge.doq",
                  "the header's SAMPLES_AND_LINES gives it 2147483647 columns; doqcodec.so delivers rows of at most "
                  "536870911 pixels (4 bytes each to the host)"),
      refusedRows("samples/doq/tall.doq",
                  "the header's SAMPLES_AND_LINES record does not give the size as two whole numbers (columns, then "
                  "rows) of at most 2147483647, the largest doqcodec.so reads"),
      // A plug-in that does not load is listed with its error, as one that makes no codec is; a plug-in
      // folder whose name holds \ is said to hide the language libraries from the plug-ins.
      {"codecs --plugin-dir plugins/junkplug",
       1,
       "plugins/junkplug/junkcodec.so: file too short",
       {printed("/0/name", R"("USGS DOQ")"),
        printed("/1", R"({"plugin": "junkcodec.so", "error": "plugins/junkplug/junkcodec.so: file too short"})")}},
      {"codecs --plugin-dir 'plugins/a\\b'",
       1,
       "doqcodec.so makes no codec: its language resource library doqcodecenu.dll is beside it, but the plug-ins "
       "read \\ in their folder's name as a folder separator, so they look for it in plugins/a/b: rename the "
       "folder, or name it through a link",
       {printed("/0/plugin", R"("doqcodec.so")")}},
  };
  for (const Case &c : cases) run(c);
}

// Where the kit and the codecs know why they refuse a file, velim says it in their terms: where a cut
// MG3 file ends and what its planes need there, the kit's own first refusal of a Header packet, the
// samples a MrSID image holds, the folder a FAST file is looked for in and the names the codec takes.
TEST_F(ToolCommands, TheKitAndTheCodecsSayWhyTheyRefuse) {
  const std::string whole = fileBytes(at(mg3));
  std::ofstream(at("samples/sid/cut1100.sid"), std::ios::binary) << whole.substr(0, 1100);
  mg3test::LosslessImage flagged = sidsamples::mg3Sample(64, 48, 1, 8, 2);
  flagged.header.flags |= uint64_t(1) << 17 | uint64_t(1) << 20;
  ASSERT_TRUE(sidsamples::writeFile(at("samples/sid/flagged.sid"), mg3test::writeLosslessFile(flagged)));
  ASSERT_TRUE(sidsamples::writeFile(at("samples/sid/float.sid"), sidsamples::writeMG2Sample({64, 48, 1, 2, 1})));
  // A header reached through a link in another folder; one without its suffix; bands whose header has a
  // lower-case extension.
  fs::create_directories(at("samples/link"));
  fs::create_symlink("../fast/L71TEST_HRF.FST", at("samples/link/L71TEST_HRF.FST"));
  for (const char *folder : {"samples/nosuffix", "samples/lcheader"}) fs::copy(at("samples/fast"), at(folder));
  fs::rename(at("samples/nosuffix/L71TEST_HRF.FST"), at("samples/nosuffix/L71TEST.FST"));
  fs::rename(at("samples/lcheader/L71TEST_HRF.FST"), at("samples/lcheader/L71TEST_HRF.fst"));
  keepWhatIsThere();
  const std::string fastNo = "not recognised by any codec (" + noDoq + "fastcodec.so answered ";
  const Case cases[] = {
      {"read samples/sid/cut1100.sid --frame 0" + out,
       1,
       "samples/sid/cut1100.sid: row 0 of 48 cannot be read: the file ends after 1100 bytes, where a coded plane of "
       "19 bytes at byte 1092 needs 1111: it is cut short, or its header or planes claim more than it holds",
       {absent("work/o.pgm")}},
      // The flags the kit does not read are refused before the widening flag.
      notOpened("samples/sid/flagged.sid", "the MG3 image's header has flags that are not read"),
      {"info samples/sid/float.sid",
       1,
       "samples/sid/float.sid: not recognised by any codec (" + noDoq +
           "fastcodec.so answered 2: not this format; sidcodec.so answered 1: a MrSID file whose samples are not "
           "delivered: the image's samples are 32-bit floating-point; MrSID frames are delivered from unsigned 8- "
           "and 16-bit samples only)",
       {}},
      {"info samples/link/L71TEST_HRF.FST",
       1,
       "samples/link/L71TEST_HRF.FST: " + fastNo +
           "1: the header is valid but none of its band files can be read: L71TEST_B10.FST is not found in "
           "samples/link/, L71TEST_B20.FST is not found in samples/link/, L71TEST_B30.FST is not found in "
           "samples/link/" +
           noSid + ")",
       {}},
      {"info samples/nosuffix/L71TEST.FST",
       1,
       "samples/nosuffix/L71TEST.FST: " + fastNo +
           "2: not this format: the file holds a FAST header, but fastcodec.so takes a header only by a name that "
           "ends in _HRF, _HTM or _HPN (upper case)" +
           noSid + ")",
       {}},
      {"info samples/lcheader/L71TEST_B20.FST",
       1,
       "samples/lcheader/L71TEST_B20.FST: " + fastNo +
           "2: not this format: its header L71TEST_HRF.FST is not found in samples/lcheader/, where there is "
           "L71TEST_HRF.fst: fastcodec.so finds a header by the upper-case extension .FST only" +
           noSid + ")",
       {}},
  };
  for (const Case &c : cases) run(c);
}

// FAST and DOQ files of 2 GiB or more lie beyond the codecs' 32-bit file positions: they are refused when
// they are opened, before any row is read, in words that name the limit, and a file one byte smaller reads.
// The files are sparse.
TEST_F(ToolCommands, FilesOfTwoGiBOrMoreAreRefusedWhenOpened) {
  const TempFolder large;
  const auto sized = [](const std::string &path, std::uintmax_t bytes) {
    fs::resize_file(path, bytes);
    return path;
  };
  const std::uintmax_t limit = std::uintmax_t{1} << 31;
  doqtest::DoqFileWriter claims = doqtest::DoqFileWriter::minimal(48, 64, doqtest::PixelKind::Grey);
  claims.set("SAMPLES_AND_LINES", "100000 100000");
  const doqtest::DoqFileWriter grey = doqtest::DoqFileWriter::minimal(48, 64, doqtest::PixelKind::Grey);
  const std::vector<std::uint8_t> pixels = doqtest::patternPixels(48, 64, doqtest::PixelKind::Grey);
  const std::string whole = large.path() + "/whole.doq", atLimit = large.path() + "/limit.doq",
                    below = large.path() + "/below.doq";
  ASSERT_TRUE(claims.write(whole, pixels));
  ASSERT_TRUE(grey.write(atLimit, pixels));
  ASSERT_TRUE(grey.write(below, pixels));
  const std::uintmax_t wholeBytes = claims.headerLength() + 10000000000ULL;
  sized(whole, wholeBytes);
  sized(atLimit, limit);
  sized(below, limit - 1);
  // Bands of 46341 x 46341 bytes, the size the header gives them.
  fasttest::FastProduct product;
  product.folder = large.path() + "/fast";
  fs::create_directories(product.folder);
  product.bands = "12";
  product.overrides = {{0, 842, "46341"}, {0, 864, "46341"}, {0, 870, "46341"}};
  const fasttest::WrittenFast fast = fasttest::writeFastProduct(product);
  for (const std::string &band : fast.bandFiles) sized(band, 46341ULL * 46341ULL);
  const std::string doqLimit = "doqcodec.so reads no file of 2 GiB (2147483648 bytes) or more",
                    others = "; fastcodec.so answered 2: not this format; sidcodec.so answered 2: not this format)";
  const auto doqRefused = [&](const std::string &path, std::uintmax_t bytes) {
    return path + ": not recognised by any codec (doqcodec.so answered 2: not this format: the file has " +
           std::to_string(bytes) + " bytes; " + doqLimit + others;
  };
  const std::string fastRefused =
      ": not recognised by any codec (doqcodec.so answered 2: not this format; fastcodec.so answered 1: the header "
      "is valid but none of its band files can be read: L71TEST_B10.FST has 2147488281 bytes, L71TEST_B20.FST has "
      "2147488281 bytes; fastcodec.so reads no file of 2 GiB (2147483648 bytes) or more; sidcodec.so answered 2: not "
      "this format)";
  const Case cases[] = {
      {"info " + whole, 1, doqRefused(whole, wholeBytes), {}},
      {"read " + whole + " --frame 0 --out work/o.pgm", 1, doqRefused(whole, wholeBytes), {absent("work/o.pgm")}},
      {"info " + atLimit, 1, doqRefused(atLimit, limit), {}},
      {"read " + below + " --frame 0 --out work/o.pgm", 0, "", {pnm("work/o.pgm", 48, 64)}},
      {"info " + fast.header, 1, fast.header + fastRefused, {}},
      {"read " + fast.bandFiles[1] + " --frame 0 --out work/o.pgm",
       1,
       fast.bandFiles[1] + fastRefused,
       {absent("work/o.pgm")}},
  };
  for (const Case &c : cases) run(c);
}

// Memory that runs out is said as such: here under a limit of the address space that leaves no room for
// the 900 MB a row iterator takes when it begins. AddressSanitizer's shadow memory needs more address
// space than any such limit leaves, so under it there is nothing to run.
TEST_F(ToolCommands, MemoryThatRunsOutIsSaidAsSuch) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit leaves AddressSanitizer no room to start";
#endif
  const std::string wide = "samples/doq/wide.doq";
  run(after("ulimit -v 600000", {"read " + wide + " --frame 0 --out work/o.ppm",
                                 1,
                                 wide + ": the frame's row iterator cannot begin: out of memory",
                                 {absent("work/o.ppm")}}));
  // GDAL, which the kit loads for the image's coordinate system, does not fit in the address space left:
  // the rows are still read, and what is lost is said as memory.
  run(after("ulimit -v 20000", {"read " + utm + " --frame 0" + out,
                                0,
                                "sidcodec.so: images get no coordinate-system text (WKT), a library could not be "
                                "loaded: out of memory: libgdal.so.32: failed to map segment from shared object",
                                {pnm("work/o.pgm", 48, 64)}}));
}

// What `--out /dev/stdout` writes onto a socket or a terminal (as raw as a pipe), read from the other
// end until the tool is done; its exit status in `status`.
std::string readThrough(int ours, int theirs, const std::vector<std::string> &arguments, int &status) {
  ToolStart start;
  start.output = theirs;
  const pid_t child = startTool(arguments, start);
  close(theirs);
  std::string bytes;
  char buffer[4096];
  for (ssize_t got; (got = read(ours, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(got));
  close(ours);
  int wait = 0;
  status = child > 0 && waitpid(child, &wait, 0) == child && WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  return bytes;
}

TEST_F(ToolCommands, TheStandardOutputIsWrittenDirectlyOntoASocketOrATerminal) {
  const std::string rgb = at("samples/doq/rgb.doq");
  std::string log;
  ASSERT_EQ(runCommand(std::string(VELIM_TOOL) + " read " + rgb + " --frame 0 --out " + at("work/file.ppm"), log, true),
            0)
      << log;
  const std::string expected = fileBytes(at("work/file.ppm"));
  const std::vector<std::string> read = {"read", rgb, "--frame", "0", "--out", "/dev/stdout"};
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  int status = -1;
  EXPECT_EQ(readThrough(pair[0], pair[1], read, status), expected) << "socket";
  EXPECT_EQ(status, 0) << "socket";
  int terminal = -1, device = -1;
  struct termios raw;
  cfmakeraw(&raw);
  ASSERT_EQ(openpty(&terminal, &device, nullptr, &raw, nullptr), 0);
  EXPECT_EQ(readThrough(terminal, device, read, status), expected) << "terminal";
  EXPECT_EQ(status, 0) << "terminal";
}

// With a region, the sub-sampled rows are those of the reduced frame from the region's first row and
// column reduced alike: 8,16 at half size is 4,8 of the half-size frame.
TEST_F(ToolCommands, ARegionSubSampledIsAWindowOfTheReducedFrame) {
  const std::string read = std::string(VELIM_TOOL) + " read " + at("samples/sid/mg3grey.sid") + " --frame 0 --out ";
  std::string log;
  ASSERT_EQ(runCommand(read + at("work/half.pgm") + " --subsample 24,32", log, true), 0) << log;
  ASSERT_EQ(runCommand(read + at("work/window.pgm") + " --subsample 16,16 --region 8,16,39,47", log, true), 0) << log;
  const std::string half = fileBytes(at("work/half.pgm")), window = fileBytes(at("work/window.pgm"));
  const std::string halfHeader = "P5\n32 24\n255\n", windowHeader = "P5\n16 16\n255\n";
  ASSERT_EQ(half.size(), halfHeader.size() + 24 * 32);
  ASSERT_EQ(window.size(), windowHeader.size() + 16 * 16);
  for (int row = 0; row < 16; ++row)
    EXPECT_EQ(window.substr(windowHeader.size() + row * 16, 16),
              half.substr(halfHeader.size() + (row + 4) * 32 + 8, 16))
        << "row " << row;
}

}  // namespace
