// The files `velim` is given besides plain names, as a shell gives them: the descriptors it is started
// with (closed, appending, on a deleted file, on a file the read opens), FIFOs and devices, OUT names
// at the length limit, and the files its environment names for the registry and for GDAL's log. One
// table of shell lines, each with velim's exit status, the line it prints on stderr and what the files
// hold afterwards; every other file stays as it was, and nothing else is made.
#include <gtest/gtest.h>
#include <proj.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "MG3LosslessImage.h"
#include "MrSIDSamples.h"

namespace fs = std::filesystem;

namespace {

struct Expected {
  enum Kind { Equals, Contains, Absent };
  std::string path;  // from the work folder; "-" is what the shell line wrote on its standard output
  Kind kind;
  std::string bytes;
};

Expected equals(const std::string &path, const std::string &bytes) { return {path, Expected::Equals, bytes}; }
Expected contains(const std::string &path, const std::string &text) { return {path, Expected::Contains, text}; }
Expected absent(const std::string &path) { return {path, Expected::Absent, std::string()}; }

struct Case {
  std::string before;     // shell commands run first, in the shell that runs velim
  std::string arguments;  // velim's arguments, and the redirections it is started with
  int status;
  std::string error;  // stderr without "velim: " and the newline; empty when nothing is printed
  std::vector<Expected> files;
  std::string after = std::string();  // shell commands run after velim, in the same shell
};

// Every path under the folder, symlinks not followed.
std::set<std::string> entriesUnder(const fs::path &folder) {
  std::set<std::string> entries;
  for (const auto &entry : fs::recursive_directory_iterator(folder))
    entries.insert(entry.path().lexically_relative(folder).string());
  return entries;
}

class ToolFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> samples;
    ASSERT_TRUE(makeSamples(at("samples"), samples));
    // Placed by an EPSG code that is in none of GDAL's and PROJ's tables, so that GDAL reports it.
    mg3test::LosslessImage unknown = sidsamples::mg3Sample(64, 48, 1, 8, 2);
    unknown.record = mg3test::PropertiesRecord{};
    unknown.record->geo = std::vector<double>{440720, 3751320, 0, 0, 30, -30};
    unknown.classical = sidsamples::epsgPlacementBlock(12345, 440720, 3751320, 30);
    ASSERT_TRUE(sidsamples::writeFile(at("samples/sid/unknownepsg.sid"), mg3test::writeLosslessFile(unknown)));
    fs::create_directories(at("work"));
    fs::create_directories(at("plugins"));
    for (const char *name : {"doqcodec.so", "doqcodecenu.dll"})
      fs::copy_file(binFolder() + "/" + name, at(std::string("plugins/") + name));
    // Plug-in folders where a FIFO stands in the place of a library the plug-ins load: doqcodec.so's
    // language library, and sidcodec.so's coordinate-system library.
    fs::create_directories(at("plugins-fifo"));
    fs::create_symlink(binFolder() + "/doqcodec.so", at("plugins-fifo/doqcodec.so"));
    ASSERT_EQ(mkfifo(at("plugins-fifo/doqcodecenu.dll").c_str(), 0600), 0);
    fs::create_directories(at("plugins-fifogeo"));
    for (const char *name : {"sidcodec.so", "sidcodecenu.dll"})
      fs::create_symlink(binFolder() + "/" + name, at(std::string("plugins-fifogeo/") + name));
    ASSERT_EQ(mkfifo(at("plugins-fifogeo/qvgeo.so").c_str(), 0600), 0);
    std::ofstream(at("work/log")) << "earlier\n";
    fs::create_symlink("/dev/fd/3", at("work/fd3"));
    ASSERT_EQ(mkfifo(at("work/fifo").c_str(), 0600), 0);
    // A FAST product one of whose band files is a FIFO that nobody writes.
    fs::create_directories(at("work/fifofast"));
    for (const char *name : {"L71TEST_HRF.FST", "L71TEST_B10.FST", "L71TEST_B30.FST"})
      fs::copy_file(at(std::string("samples/fast/") + name), at(std::string("work/fifofast/") + name));
    ASSERT_EQ(mkfifo(at("work/fifofast/L71TEST_B20.FST").c_str(), 0600), 0);
    writeEnvironmentFiles();
    for (const std::string &entry : entriesUnder(work_.path()))
      if (fs::is_regular_file(fs::symlink_status(at(entry)))) bytes_[entry] = fileBytes(at(entry));
    initial_ = entriesUnder(work_.path());
  }

  std::string at(const std::string &path) const { return work_.path() + "/" + path; }

  // The files velim's environment may name: a registry file and a link to it; a data folder of PROJ's
  // database and proj.ini (stand-ins: which files they are counts, not what they hold), with another name
  // of the database; a GDAL data folder; another name of a sample. PROJ's own database and a file of the
  // GDAL folder velim is built with are found as well.
  void writeEnvironmentFiles() {
    std::ofstream(at("work/reg.txt")) << "Software\\Morvane\\Enablers\\Morvane Kestrin|LangAbbrev|enu\n";
    fs::create_symlink("reg.txt", at("work/reglink.txt"));
    // Links to files that are not there yet: made at their targets' names when written.
    fs::create_symlink("reg-target.txt", at("work/reg-dangling"));
    fs::create_symlink("log-chain", at("work/log-dangling"));
    fs::create_symlink("log-target.txt", at("work/log-chain"));
    const std::string search = proj_info().searchpath;
    for (size_t start = 0; projDatabase_.empty() && start < search.size();) {
      const size_t colon = std::min(search.find(':', start), search.size());
      const std::string database = search.substr(start, colon - start) + "/proj.db";
      if (fs::is_regular_file(database)) projDatabase_ = database;
      start = colon + 1;
    }
    ASSERT_FALSE(projDatabase_.empty()) << "PROJ names no folder that holds proj.db: " << search;
    fs::create_directories(at("work/proj"));
    for (const char *name : {"proj.db", "proj.ini"})
      std::ofstream(at(std::string("work/proj/") + name)) << name << "\n";
    fs::create_hard_link(at("work/proj/proj.db"), at("work/db-link"));
    // PROJ's own folder for what it downloads, which PROJ reads too and only the loaded PROJ names: it
    // takes it from XDG_DATA_HOME.
    fs::create_directories(at("work/xdg/proj"));
    fs::create_directories(at("work/gdal"));
    std::ofstream(at("work/gdal/data.csv")) << "code,name\n";
    for (const auto &entry : fs::directory_iterator(GDAL_DATA_DIR))
      if (entry.is_regular_file() && (gdalFile_.empty() || entry.path().string() < gdalFile_))
        gdalFile_ = entry.path().string();
    ASSERT_FALSE(gdalFile_.empty()) << GDAL_DATA_DIR << " holds no file";
    fs::create_hard_link(at("samples/sid/unknownepsg.sid"), at("work/epsg-link.sid"));
  }

  // What velim writes for frame 0 of the file onto a plain OUT.
  std::string frameBytes(const std::string &file) {
    const std::string out = captures_.path() + "/frame.pnm";
    std::string log;
    EXPECT_EQ(runCommand(std::string(VELIM_TOOL) + " read " + at(file) + " --frame 0 --out " + out, log, true), 0)
        << log;
    return fileBytes(out);
  }

  void run(const Case &c) {
    SCOPED_TRACE(c.before + " velim " + c.arguments + "; " + c.after);
    const std::string out = captures_.path() + "/stdout", err = captures_.path() + "/stderr",
                      exit = captures_.path() + "/status";
    std::string ignored;
    runCommand("(cd " + work_.path() + " && { " + c.before + " " + VELIM_TOOL + " " + c.arguments + "; echo $? >" +
                   exit + "; " + c.after + " } >" + out + " 2>" + err + " </dev/null)",
               ignored, false);
    EXPECT_EQ(fileBytes(exit), std::to_string(c.status) + "\n");
    EXPECT_EQ(fileBytes(err), c.error.empty() ? std::string() : "velim: " + c.error + "\n");
    std::set<std::string> expected = initial_, listed;
    for (const Expected &file : c.files) {
      SCOPED_TRACE(file.path);
      const std::string path = file.path == "-" ? out : at(file.path);
      if (file.kind == Expected::Absent) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        expected.erase(file.path);
      } else if (file.kind == Expected::Equals) {
        EXPECT_TRUE(fileBytes(path) == file.bytes) << fileBytes(path).size() << " bytes";
      } else {
        EXPECT_NE(fileBytes(path).find(file.bytes), std::string::npos) << fileBytes(path);
      }
      if (file.kind != Expected::Absent && file.path != "-") expected.insert(file.path);
      listed.insert(file.path);
    }
    // Every other file is as it was, and nothing else was made: no temporary file stays behind.
    for (const auto &[path, before] : bytes_) {
      if (fileBytes(at(path)) == before) continue;
      EXPECT_TRUE(listed.count(path)) << path << " was changed";
      std::ofstream(at(path), std::ios::binary) << before;
    }
    const std::set<std::string> entries = entriesUnder(work_.path());
    EXPECT_EQ(entries, expected);
    for (const std::string &entry : entries)
      if (!initial_.count(entry)) fs::remove(at(entry));
  }

  TempFolder work_, captures_;
  std::string projDatabase_, gdalFile_;
  std::set<std::string> initial_;
  std::map<std::string, std::string> bytes_;
};

TEST_F(ToolFiles, EachShellLineEndsAsItShould) {
  const std::string grey = "samples/doq/grey.doq", fast = "samples/fast/L71TEST_HRF.FST",
                    band1 = "samples/fast/L71TEST_B10.FST";
  const std::string readGrey = "read " + grey + " --frame 0 --out ", readFast = "read " + fast + " --frame 0 --out ";
  const std::string greyFrame = frameBytes(grey), mg3Frame = frameBytes("samples/sid/mg3grey.sid");
  const std::string closed = ": Bad file descriptor", choose = "; choose another --out",
                    emptied = "; GDAL would empty it at its first message: let CPL_LOG name another file",
                    readUtm = "read samples/sid/mg3utm.sid --frame 0 --out ";
  // The stand-in proj.db is no database: the kit says so, before velim refuses OUT.
  const std::string noDatabase =
      "PROJ_DATA names work/proj, where PROJ finds no proj.db it can open: images get no coordinate-system text "
      "(WKT)\nvelim: ";
  const std::string fifoLanguage =
                        "doqcodec.so makes no codec: its language resource library doqcodecenu.dll is "
                        "beside it, but it is a FIFO, not a regular file",
                    oneOfThem =
                        "; GDAL's log may be a regular file, /dev/null, a terminal, or velim's standard output "
                        "or error: let CPL_LOG name one";
  const std::string name247(247, 'n'), name255(255, 'n');
  std::string wide;
  for (int i = 0; i < 127; ++i) wide += "\xc3\xa9";
  const Case cases[] = {
      // A descriptor that was not open when velim started is refused, whatever velim opened since under
      // its number; nothing is written, FILE and the files it names least of all.
      {"", readFast + "/dev/fd/3 3>&-", 1, "cannot write /dev/fd/3" + closed, {}},
      {"", readFast + "/proc/self/fd/3 3>&-", 1, "cannot write /proc/self/fd/3" + closed, {}},
      {"", readFast + "work/fd3 3>&-", 1, "cannot write work/fd3" + closed, {}},
      {"", readFast + "/dev/stdout >&-", 1, "cannot write /dev/stdout" + closed, {}},
      {"", readFast + "- >&-", 1, "cannot write the standard output" + closed, {}},
      {"", readGrey + "/dev/stdin <&-", 1, "cannot write /dev/stdin" + closed, {}},
      // What velim prints is lost on a standard output closed at start: said, and a failure.
      {"", "info " + grey + " >&-", 1, "cannot write the standard output" + closed, {}},
      {"", "codecs >&-", 1, "cannot write the standard output" + closed, {}},
      {"", "--help >&-", 1, "cannot write the standard output" + closed, {}},
      {"", readGrey + "/dev/stderr 2>&-", 1, "", {}},
      // Closed standard descriptors are opened on /dev/null: nothing velim says reaches OUT.
      {"", "read samples/sid/mg3grey.sid --frame 0 --out work/o.pgm 2>&-", 0, "", {equals("work/o.pgm", mg3Frame)}},
      {"QV_DECODE_THREADS=0",
       "read samples/sid/mg3grey.sid --frame 0 --out work/o.pgm 2>&-",
       0,
       "",
       {equals("work/o.pgm", mg3Frame)}},
      {"", readGrey + "work/o.pgm <&- >&- 2>&-", 0, "", {equals("work/o.pgm", greyFrame)}},
      // What a descriptor leads to is written through it: appended where it was opened to append, and a
      // deleted file is written, not one made under its name.
      {"", readGrey + "/dev/stdout >>work/log", 0, "", {equals("work/log", "earlier\n" + greyFrame)}},
      {"", readGrey + "- >>work/log", 0, "", {equals("work/log", "earlier\n" + greyFrame)}},
      {"", readGrey + "/dev/fd/3 3>>work/log", 0, "", {equals("work/log", "earlier\n" + greyFrame)}},
      {"", readGrey + "work/fd3 3>>work/log", 0, "", {equals("work/log", "earlier\n" + greyFrame)}},
      {"", readGrey + "/proc/self/fd/3 3>work/new.pgm", 0, "", {equals("work/new.pgm", greyFrame)}},
      {"exec 3>work/gone.pgm 4<work/gone.pgm && rm work/gone.pgm &&",
       readGrey + "/dev/fd/3",
       0,
       "",
       {equals("work/copy.pgm", greyFrame), absent("work/gone.pgm"), absent("work/gone.pgm (deleted)")},
       "cat <&4 >work/copy.pgm;"},
      // FILE and the files velim reads or loads stay refused behind a descriptor.
      {"",
       readGrey + "/dev/fd/3 3>>" + grey,
       1,
       "/dev/fd/3 is the same file as " + grey + ", which this command reads" + choose,
       {}},
      {"",
       readFast + "/dev/stdout 1<>" + band1,
       1,
       "/dev/stdout is the same file as " + band1 + ", which this command reads" + choose,
       {}},
      {"",
       readFast + "- >>" + band1,
       1,
       "the standard output is the same file as " + band1 + ", which this command reads" + choose,
       {}},
      {"",
       readGrey + "/dev/fd/3 --plugin-dir plugins 3>>plugins/doqcodec.so",
       1,
       "/dev/fd/3 is the same file as plugins/doqcodec.so, which velim loads" + choose,
       {}},
      // FILE must be a regular file: a FIFO is refused at once, with or without a writer, and so is a
      // device.
      {"", "info work/fifo", 1, "cannot read work/fifo: it is a FIFO, not a regular file", {}},
      {"exec 4<>work/fifo && echo junk >&4 &&",
       "read work/fifo --frame 0 --out work/o.pgm",
       1,
       "cannot read work/fifo: it is a FIFO, not a regular file",
       {}},
      {"", "info /dev/zero", 1, "cannot read /dev/zero: it is a device, not a regular file", {}},
      // A band file that is a FIFO is opened without waiting for a writer, and is no band file.
      {"",
       "read work/fifofast/L71TEST_B10.FST --frame 0 --out work/o.pgm",
       1,
       "work/fifofast/L71TEST_B10.FST: not recognised by any codec (doqcodec.so answered 2: not this format; "
       "fastcodec.so answered 3: the header is valid but some of its band files cannot be read: L71TEST_B20.FST "
       "is not a regular file; sidcodec.so answered 2: not this format)",
       {}},
      {"", "read /dev/stdin --frame 0 --out work/o.pgm <" + grey, 0, "", {equals("work/o.pgm", greyFrame)}},
      // The registry file too: a FIFO is not read, and the texts are English.
      {"VELIM_REGISTRY=work/fifo", "codecs", 0, "", {contains("-", "\"name\": \"MrSID\"")}},
      // Nor is a FIFO ever loaded as a library, or written as GDAL's log: each is said, at once.
      {"timeout 20", "codecs --plugin-dir plugins-fifo", 1, fifoLanguage, {contains("-", fifoLanguage)}},
      {"timeout 20",
       "info samples/sid/mg3utm.sid --plugin-dir plugins-fifogeo",
       0,
       "sidcodec.so: images get no coordinate-system text (WKT), a library could not be loaded: "
       "plugins-fifogeo/qvgeo.so: it is a FIFO, not a regular file",
       {contains("-", "\"codec\": \"MrSID\"")}},
      {"CPL_LOG=work/fifo timeout 20",
       "info samples/sid/mg3utm.sid",
       1,
       "CPL_LOG's file work/fifo: it is a FIFO, on which GDAL could wait" + oneOfThem,
       {}},
      {"CPL_LOG=/dev/zero",
       "info samples/sid/mg3utm.sid",
       1,
       "CPL_LOG's file /dev/zero: it is a device that is neither /dev/null nor a terminal" + oneOfThem,
       {}},
      // Only where GDAL may be loaded: the plug-ins and a FAST or DOQ file never load it.
      {"CPL_LOG=work/fifo timeout 20", "codecs", 0, "", {contains("-", "\"name\": \"MrSID\"")}},
      {"CPL_LOG=/dev/zero", "info " + grey, 0, "", {contains("-", "\"codec\": \"USGS DOQ\"")}},
      // The temporary name fits the longest file name, whatever OUT's length.
      {"", readGrey + "work/" + name247, 0, "", {equals("work/" + name247, greyFrame)}},
      {"", readGrey + "work/" + name247 + "n", 0, "", {equals("work/" + name247 + "n", greyFrame)}},
      {"", readGrey + "work/" + name255, 0, "", {equals("work/" + name255, greyFrame)}},
      {"", readGrey + "work/" + wide, 0, "", {equals("work/" + wide, greyFrame)}},
      {"", readGrey + "work/" + name255 + "n", 1, "cannot write work/" + name255 + "n: File name too long", {}},
      // With CPL_LOG set, GDAL's messages go to that log, as GDAL sends them, and still not to stderr.
      {"CPL_LOG=work/gdal.log", "info samples/sid/unknownepsg.sid", 0, "", {contains("work/gdal.log", "ERROR")}},
      // OUT is never a file that velim's environment names or whose folder GDAL and PROJ read from: the
      // registry file and GDAL's log, there or not yet, a file of GDAL's or PROJ's data folders or a new one
      // in them, under any name. A descriptor onto PROJ's or GDAL's own files is opened for reading only.
      {"VELIM_REGISTRY=work/reg.txt",
       readGrey + "work/reg.txt",
       1,
       "work/reg.txt is the registry file (VELIM_REGISTRY)" + choose,
       {}},
      {"VELIM_REGISTRY=work/reg.txt",
       readGrey + "work/reglink.txt",
       1,
       "work/reglink.txt is the same file as work/reg.txt, the registry file (VELIM_REGISTRY)" + choose,
       {}},
      {"VELIM_REGISTRY=work/none.txt",
       readGrey + "work/none.txt",
       1,
       "work/none.txt is the registry file (VELIM_REGISTRY)" + choose,
       {}},
      {"VELIM_REGISTRY=work/reg-dangling",
       readGrey + "work/reg-target.txt",
       1,
       "work/reg-target.txt is the same file as work/reg-dangling, the registry file (VELIM_REGISTRY)" + choose,
       {}},
      {"CPL_LOG=work/log-dangling",
       readUtm + "work/log-target.txt",
       1,
       "work/log-target.txt is the same file as work/log-dangling, GDAL's log file (CPL_LOG)" + choose,
       {}},
      {"CPL_LOG=work/log-dangling VELIM_REGISTRY=work/log-target.txt",
       "info samples/sid/mg3utm.sid",
       1,
       "CPL_LOG's file work/log-dangling is the same file as work/log-target.txt, the registry file "
       "(VELIM_REGISTRY)" +
           emptied,
       {}},
      {"PROJ_DATA=work/proj",
       readUtm + "work/proj/proj.db",
       1,
       noDatabase + "work/proj/proj.db is a file of PROJ's data folder work/proj" + choose,
       {}},
      {"PROJ_DATA=work/proj",
       readUtm + "work/proj/proj.ini",
       1,
       noDatabase + "work/proj/proj.ini is a file of PROJ's data folder work/proj" + choose,
       {}},
      {"PROJ_DATA=work/proj",
       readUtm + "work/db-link",
       1,
       noDatabase + "work/db-link is the same file as work/proj/proj.db, a file of PROJ's data folder work/proj" +
           choose,
       {}},
      {"PROJ_DATA=work/proj",
       readUtm + "work/proj/new.pgm",
       1,
       noDatabase + "work/proj/new.pgm lies in PROJ's data folder work/proj" + choose,
       {}},
      {"XDG_DATA_HOME=" + at("work/xdg"),
       readUtm + "work/xdg/proj/new.pgm",
       1,
       "work/xdg/proj/new.pgm lies in PROJ's data folder " + at("work/xdg/proj") + choose,
       {}},
      {"PROJ_LIB=work/proj",
       readGrey + "work/proj/proj.ini",
       1,
       "work/proj/proj.ini is a file of PROJ's data folder work/proj" + choose,
       {}},
      {"",
       readUtm + "/dev/fd/3 3<" + projDatabase_,
       1,
       "/dev/fd/3 is the same file as " + projDatabase_ + ", a file of PROJ's data folder " +
           fs::path(projDatabase_).parent_path().string() + choose,
       {}},
      {"GDAL_DATA=work/gdal",
       readGrey + "work/gdal/data.csv",
       1,
       "work/gdal/data.csv is a file of GDAL's data folder work/gdal" + choose,
       {}},
      {"GDAL_DATA=work/gdal",
       readGrey + "work/gdal/new.pgm",
       1,
       "work/gdal/new.pgm lies in GDAL's data folder work/gdal" + choose,
       {}},
      {"env -u GDAL_DATA",
       readGrey + "/dev/fd/3 3<" + gdalFile_,
       1,
       "/dev/fd/3 is the same file as " + gdalFile_ + ", a file of GDAL's data folder " + GDAL_DATA_DIR + choose,
       {}},
      {"CPL_LOG=work/gdal.log",
       "read samples/sid/unknownepsg.sid --frame 0 --out work/gdal.log",
       1,
       "work/gdal.log is GDAL's log file (CPL_LOG)" + choose,
       {contains("work/gdal.log", "ERROR")}},
      // GDAL empties its log at its first message: a log that is FILE, a file velim loads, the registry file
      // or a file of GDAL's or PROJ's data is refused before anything is read.
      {"CPL_LOG=samples/sid/unknownepsg.sid",
       "read samples/sid/unknownepsg.sid --frame 0 --out work/o.pgm",
       1,
       "CPL_LOG's file samples/sid/unknownepsg.sid is read by this command" + emptied,
       {}},
      {"CPL_LOG=work/epsg-link.sid",
       "info samples/sid/unknownepsg.sid",
       1,
       "CPL_LOG's file work/epsg-link.sid is the same file as samples/sid/unknownepsg.sid, which this command reads" +
           emptied,
       {}},
      {"CPL_LOG=plugins/doqcodec.so",
       "info samples/sid/unknownepsg.sid --plugin-dir plugins",
       1,
       "CPL_LOG's file plugins/doqcodec.so is loaded by velim" + emptied,
       {}},
      {"CPL_LOG=work/reg.txt VELIM_REGISTRY=work/reg.txt",
       "info samples/sid/mg3utm.sid",
       1,
       "CPL_LOG's file work/reg.txt is the registry file (VELIM_REGISTRY)" + emptied,
       {}},
      {"CPL_LOG=work/proj/proj.db PROJ_DATA=work/proj",
       "info samples/sid/unknownepsg.sid",
       1,
       "CPL_LOG's file work/proj/proj.db is a file of PROJ's data folder work/proj" + emptied,
       {}},
  };
  for (const Case &c : cases) run(c);
}

// GDAL empties its log at its first message, which may come after libraries have loaded that were not
// loaded when velim asked what CPL_LOG names: GDAL's own, say, from the first folder of the loader's
// path. No library is ever GDAL's log, wherever the loader would find it, and neither is any program.
TEST_F(ToolFiles, NoProgramOrLibraryIsEverGdalsLog) {
  const std::string library = captures_.path() + "/lib/" + GDAL_SONAME;
  fs::create_directories(captures_.path() + "/lib");
  fs::copy_file(GDAL_LIBRARY, library);
  fs::copy_file("/bin/true", captures_.path() + "/program");
  const std::string emptied = "; GDAL would empty it at its first message: let CPL_LOG name another file";
  for (const std::string &log : {library, captures_.path() + "/program"}) {
    SCOPED_TRACE(log);
    const std::string before = fileBytes(log);
    std::string said;
    EXPECT_EQ(runCommand("cd " + work_.path() + " && { LD_LIBRARY_PATH=" + captures_.path() + "/lib CPL_LOG=" + log +
                             " " + VELIM_TOOL + " info samples/sid/unknownepsg.sid 2>&1 >/dev/null; }",
                         said, false),
              1);
    EXPECT_EQ(said, "velim: CPL_LOG's file " + log + " is a program or library (an ELF file), which velim may load" +
                        emptied + "\n");
    EXPECT_TRUE(fileBytes(log) == before) << fileBytes(log).size() << " bytes";
  }
}

}  // namespace
