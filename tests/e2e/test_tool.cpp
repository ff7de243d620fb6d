/*
 * Runs the built tool through shell command lines and checks what a calling script would see: the
 * exit status, the text on each stream and the files written. Failures of the work itself are
 * expected to exit 1 with one "velim: " line, which expectFailure checks in one place; where the
 * standard output matters too, or the status varies, a test calls runCommand itself and redirects
 * the streams. Tests that need files make them in a temporary folder of their own and share
 * nothing but two constant strings, so they can run in any order. Which plug-ins take part is set
 * by --plugin-dir; without it the tool uses those beside it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "E2eSupport.h"

namespace {

const std::string tool = VELIM_TOOL;
// Starts with a space so that it can be appended straight after a subcommand, as in tool + "
// codecs" + testPlugins.
const std::string testPlugins = std::string(" --plugin-dir ") + FRAME_TEST_DIR;

TEST(Tool, ListsTheCodecsOfAFolder) {
  std::string output;
  ASSERT_EQ(runCommand(tool + " codecs" + testPlugins, output, false), 0);
  EXPECT_NE(output.find("\"plugin\": \"tcodec.so\""), std::string::npos) << output;
  EXPECT_NE(output.find("\"name\": \"frame test enu\""), std::string::npos) << output;
  EXPECT_NE(output.find("\"apiVersion\": \"6.0\""), std::string::npos) << output;
  // back() on an empty string is undefined, so this has to stop the test before the next line
  // runs.
  ASSERT_FALSE(output.empty());
  EXPECT_EQ(output.back(), '\n');
}

// One line on stderr that starts "velim: " and holds every expected text, and exit status 1.
void expectFailure(const std::string &command, const std::vector<std::string> &texts) {
  std::string output;
  EXPECT_EQ(runCommand(command, output, true), 1) << command << "\n" << output;
  // rfind with position 0 can match only at the very start, which makes it a prefix test. It is
  // also what catches a silent failure, because the newline check below passes on empty output:
  // find gives npos, and size() - 1 wraps round to the same value.
  EXPECT_EQ(output.rfind("velim: ", 0), 0u) << output;
  // The first newline must be the last character, so a second line or a missing line end fails.
  EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
  // The texts are plain substrings in any order. A caller that ends one with "\n" also pins it to
  // the end of the message.
  for (const std::string &text : texts) EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
}

// The grey DOQ sample: 48 rows of 64 columns.
std::string greySample(const TempFolder &folder) {
  // The function returns a string, so it cannot use the ASSERT macros, which need a void function.
  // A failure is recorded and an empty path returned, and the calling test goes on with that.
  std::vector<std::string> samples;
  EXPECT_TRUE(makeSamples(folder.path(), samples));
  // "grey.doq" is 8 characters long. The size test comes first because size() - 8 would wrap for a
  // shorter path and compare would then throw.
  for (const std::string &sample : samples)
    if (sample.size() >= 8 && sample.compare(sample.size() - 8, 8, "grey.doq") == 0) return sample;
  ADD_FAILURE() << "no grey DOQ sample";
  return std::string();
}

TEST(Tool, AnInputThatCannotBeReadSaysWhy) {
  TempFolder folder;
  const std::string missing = folder.path() + "/missing.doq";
  const std::string plain = folder.path() + "/plain.txt";
  // The unnamed stream is destroyed at the end of the statement, so the text is flushed and the
  // file closed before the tool opens it.
  std::ofstream(plain) << "text\n";
  expectFailure(tool + " info " + missing, {"cannot read " + missing + ": No such file or directory"});
  expectFailure(tool + " read " + missing + " --frame 0 --out " + folder.path() + "/o.pnm", {missing, "No such file"});
  expectFailure(tool + " info " + folder.path(), {"cannot read " + folder.path() + ": Is a directory"});
  // The plug-ins beside the tool: each one's identify answer is listed.
  expectFailure(tool + " info " + plain,
                {plain + ": not recognised by any codec (", "doqcodec.so answered ", "fastcodec.so answered "});
}

TEST(Tool, AnOutputThatCannotBeWrittenNamesThePathAndTheReason) {
  TempFolder folder;
  const std::string grey = greySample(folder);
  const std::string noFolder = folder.path() + "/none/out.pgm";
  expectFailure(tool + " read " + grey + " --frame 0 --out " + noFolder,
                {"cannot write " + noFolder + ": No such file or directory"});
  // /dev/full opens normally and refuses the data with "no space left", so this reaches a failure
  // of writing, where the missing folder above is a failure to create the file.
  expectFailure(tool + " read " + grey + " --frame 0 --out /dev/full",
                {"cannot write /dev/full: No space left on device"});
}

TEST(Tool, ARegionMustLieInsideTheFrame) {
  TempFolder folder;
  const std::string grey = greySample(folder);
  const std::string read = tool + " read " + grey + " --frame 0 --out " + folder.path() + "/part.pgm --region ";
  const std::string size = "the frame has 48 rows and 64 columns";
  // Regions are ROW0,COL0,ROW1,COL1 with both ends included, so the last valid row is 47 and the
  // last valid column 63. "5,0,2,9" is empty because row 2 comes before row 5, "0,9,5,2" likewise
  // by its columns, and "0,0,48,9" is one row too far.
  const struct {
    const char *region;
    const char *problem;
  } cases[] = {
      {"5,0,2,9", "is empty"},      {"0,9,5,2", "is empty"},      {"0,0,48,9", "lies outside"},
      {"0,0,5,64", "lies outside"}, {"-1,0,5,9", "lies outside"}, {"60,70,61,71", "lies outside"},
  };
  for (const auto &c : cases)
    expectFailure(read + c.region, {std::string("--region ") + c.region + " " + c.problem, size});
  // The largest region that fits, the whole frame, is accepted; together with the 48 and 64 cases
  // this fixes the limit exactly.
  std::string output;
  EXPECT_EQ(runCommand(read + "0,0,47,63", output, true), 0) << output;
}

TEST(Tool, APlugInWithoutItsResourceLibraryIsReported) {
  TempFolder folder;
  // The plug-in is copied alone, without the fastcodecenu.dll that it takes its texts from.
  std::filesystem::copy_file(binFolder() + "/fastcodec.so", folder.path() + "/fastcodec.so");
  const std::string plugins = " --plugin-dir " + folder.path();
  const std::string listing = folder.path() + "/codecs.json";
  std::string errors;
  // The order of the redirections matters: stderr is first pointed at the captured stream, and
  // only then is standard output moved to the file. The other way round both would land in the
  // file. The parentheses confine the two redirections to this command.
  EXPECT_EQ(runCommand("(" + tool + " codecs" + plugins + " 2>&1 >" + listing + ")", errors, true), 1);
  EXPECT_NE(errors.find("velim: fastcodec.so makes no codec: its language resource library (fastcodecenu.dll"),
            std::string::npos)
      << errors;
  std::ifstream in(listing);
  const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(json.empty());
  EXPECT_EQ(json.back(), '\n');
  // The same reason stands in the JSON listing, so a reader of the standard output alone learns of
  // it too.
  EXPECT_NE(json.find("\"error\": \"fastcodec.so makes no codec"), std::string::npos) << json;

  const std::string plain = folder.path() + "/plain.txt";
  std::ofstream(plain) << "text\n";
  expectFailure(tool + " info" + plugins + " " + plain, {"fastcodec.so makes no codec"});
}

// The registry line the README gives, as it gives it: the first text in backticks that sets LangAbbrev.
std::string readmeRegistryLine() {
  // The README may wrap the text in backticks over two lines; turning newlines into spaces keeps
  // the result a single line, as the registry file needs.
  std::string readme = fileBytes(VELIM_README);
  std::replace(readme.begin(), readme.end(), '\n', ' ');
  std::smatch line;
  // The match refers into the local string, so str() copies the text out before that string is
  // gone. Without a match the result is empty, which the caller detects by the missing "|".
  return std::regex_search(readme, line, std::regex("`([^`]*\\|LangAbbrev\\|[^`]*)`")) ? line[1].str() : std::string();
}

// The registry line the README gives chooses the language of the resource library: with it, sidcodec.so
// takes its texts from the library of that language beside it (here one that holds none of its strings,
// so that the choice shows), without it from the English one.
TEST(Tool, TheReadmesRegistryLineChoosesTheLanguage) {
  const std::string line = readmeRegistryLine();
  ASSERT_NE(line.rfind('|'), std::string::npos) << "README.md gives no registry line";
  // The language is what follows the last "|": a line ending in "|LangAbbrev|xyz" gives "xyz", and
  // the library below is then named sidcodecxyz.dll. Without the check above, npos + 1 would be 0
  // and the whole line would be taken.
  const std::string language = line.substr(line.rfind('|') + 1);
  TempFolder folder;
  for (const char *name : {"sidcodec.so", "sidcodecenu.dll"})
    std::filesystem::copy_file(binFolder() + "/" + name, folder.path() + "/" + name);
  // copy_file throws when the target exists, so the README's example must name a language other
  // than enu, whose library is already in the folder.
  std::filesystem::copy_file(binFolder() + "/fastcodecenu.dll", folder.path() + "/sidcodec" + language + ".dll");
  const std::string registry = folder.path() + "/registry.txt";
  std::ofstream(registry) << line << "\n";
  const std::string codecs = tool + " codecs --plugin-dir " + folder.path();
  std::string output;
  ASSERT_EQ(runCommand(codecs, output, false), 0);
  EXPECT_NE(output.find("\"name\": \"MrSID\""), std::string::npos) << output;
  // The command is the same as before and the variable is set for this run alone, so the changed
  // name can come only from the registry file.
  ASSERT_EQ(runCommand("VELIM_REGISTRY=" + registry + " " + codecs, output, false), 0);
  EXPECT_NE(output.find("\"name\": \"\""), std::string::npos) << output;
}

TEST(Tool, AnExceptionFromAPlugInEndsAsOneLine) {
  TempFolder folder;
  const std::string plain = folder.path() + "/plain.txt";
  std::ofstream(plain) << "text\n";
  const std::string plugins = std::string(" --plugin-dir ") + THROWING_PLUGIN_DIR;
  // An exception that escaped the program would end it by a signal; the exit status 1 that
  // expectFailure asks for shows that it was caught.
  expectFailure(tool + " codecs" + plugins, {"the throwing codec refuses"});
  expectFailure(tool + " info" + plugins + " " + plain, {"the throwing codec refuses"});
}

// An exception inside a guarded call says why the call failed: memory only for memory that ran out,
// a fault of the codec for a length error, an index out of range or a thread that could not start.
TEST(Tool, OnlyAFailedAllocationIsSaidAsMemory) {
  TempFolder folder;
  const std::string plugins = std::string(" --plugin-dir ") + THROWING_PLUGIN_DIR;
  const std::string out = " --frame 0 --out " + folder.path() + "/o.pgm";
  const struct {
    const char *kind;
    const char *cause;
  } kinds[] = {
      {"bad_alloc", "out of memory"},
      {"length_error", "a fault inside the codec"},
      {"out_of_range", "a fault inside the codec"},
      {"system_error", "a fault inside the codec"},
  };
  for (const auto &k : kinds) {
    SCOPED_TRACE(k.kind);
    const std::string file = folder.path() + "/" + k.kind + ".throw";
    std::ofstream(file) << "frame " << k.kind << "\n";
    expectFailure(tool + " read" + plugins + " " + file + out,
                  {file + ": frame 0 cannot be opened: " + k.cause + "\n"});
    // Opening the file again truncates it, so it now holds only the "row" line: the frame opens
    // and the failure comes with its first row instead.
    std::ofstream(file) << "row " << k.kind << "\n";
    expectFailure(tool + " read" + plugins + " " + file + out,
                  {file + ": row 0 of 1 cannot be read: " + k.cause + "\n"});
  }
}

// A frame that info cannot open is listed with its error, but the answer is not whole: info prints it,
// says why on stderr and exits 1, so that a script that reads the exit status does not take the file as
// good.
TEST(Tool, InfoOfAFrameThatCannotBeOpenedFailsAfterItsAnswer) {
  TempFolder folder;
  const std::string plugins = std::string(" --plugin-dir ") + THROWING_PLUGIN_DIR;
  // Takes stderr apart from the standard output, so that the JSON can be parsed alone and the
  // error line compared whole.
  const std::string said = folder.path() + "/said";
  for (const auto &[kind, cause] : {std::pair<const char *, const char *>{"bad_alloc", "out of memory"},
                                    {"length_error", "a fault inside the codec"}}) {
    SCOPED_TRACE(kind);
    const std::string file = folder.path() + "/" + kind + ".throw";
    std::ofstream(file) << "frame " << kind << "\n";
    std::string printed;
    EXPECT_EQ(runCommand("{ " + tool + " info" + plugins + " " + file + " 2>" + said + "; }", printed, false), 1);
    // parse throws on malformed text; checking first gives a failure that shows what was printed.
    ASSERT_TRUE(nlohmann::json::accept(printed)) << printed;
    const nlohmann::json answer = nlohmann::json::parse(printed);
    // Both sides are compared as parsed JSON, so spacing and key order do not matter, but a second
    // frame or an extra key fails.
    EXPECT_EQ(answer["frames"],
              nlohmann::json::parse(std::string(R"([{"index": 0, "error": "cannot be opened: )") + cause + "\"}]"));
    EXPECT_EQ(fileBytes(said), "velim: " + file + ": frame 0 cannot be opened: " + cause + "\n");
  }
}

// Command lines that are not understood exit 2 (the command-line table holds them).
TEST(Tool, FailuresExitNonZeroWithOneLine) {
  TempFolder folder;
  std::string plain = folder.path() + "/plain.txt";
  std::ofstream(plain) << "text\n";
  // Status 1 is for a file that no codec takes, 2 for arguments that are wrong in themselves: a
  // frame "x" that is no number, a region of three numbers instead of four.
  const struct {
    std::string command;
    int status;
  } commands[] = {
      {tool + " info" + testPlugins + " " + plain, 1},
      {tool + " read" + testPlugins + " " + plain + " --frame 0 --out " + folder.path() + "/out.pnm", 1},
      {tool + " read" + testPlugins + " " + plain + " --frame x --out " + folder.path() + "/out.pnm", 2},
      {tool + " read" + testPlugins + " " + plain + " --frame 0 --out o.pnm --region 1,2,3", 2},
  };
  for (const auto &[command, status] : commands) {
    std::string output;
    EXPECT_EQ(runCommand(command, output, true), status) << command;
    EXPECT_EQ(output.rfind("velim: ", 0), 0u) << output;
    EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
  }
}

TEST(Tool, DescribesAndReadsEverySampleWithThePlugInsBesideIt) {
  // The sample maker is a separate program; without it there is nothing to read, so the test is
  // skipped rather than failed.
  if (!std::filesystem::exists(MAKE_SAMPLES)) GTEST_SKIP() << "no sample maker built yet";
  TempFolder folder;
  std::vector<std::string> samples;
  ASSERT_TRUE(makeSamples(folder.path(), samples));
  for (const std::string &sample : samples) {
    std::string output;
    EXPECT_EQ(runCommand(tool + " info " + sample, output, true), 0) << output;
    EXPECT_NE(output.find("\"frames\""), std::string::npos) << output;
    EXPECT_EQ(runCommand(tool + " read " + sample + " --frame 0 --out " + sample + ".pnm", output, true), 0) << output;
    // A missing or empty output leaves the magic empty, which fails the check below just as a
    // wrong format does.
    std::ifstream pnm(sample + ".pnm", std::ios::binary);
    std::string magic;
    pnm >> magic;
    EXPECT_TRUE(magic == "P5" || magic == "P6") << sample;
  }
}

// A help text that the standard output cannot take is a failure, as any other output is.
TEST(Tool, HelpThatCannotBeWrittenFails) {
  for (const char *command : {" --help", " read --help"}) {
    std::string output;
    // The braces bind /dev/full to the tool's standard output alone, so its stderr can still be
    // captured.
    EXPECT_EQ(runCommand("{ " + tool + command + " >/dev/full; }", output, true), 1) << command;
    EXPECT_EQ(output, "velim: cannot write the standard output: No space left on device\n") << command;
  }
}

TEST(Tool, HelpNamesEveryCommand) {
  std::string output;
  ASSERT_EQ(runCommand(tool + " --help", output, false), 0);
  for (const char *word : {"codecs", "info", "read", "--region", "--subsample", "--plugin-dir", "Exit status: 0"})
    EXPECT_NE(output.find(word), std::string::npos) << word;
  ASSERT_EQ(runCommand(tool + " read --help", output, false), 0);
  // The help of read has to say that the ends of a region are included, since a user counting them
  // as excluded would ask for one row and column too many.
  EXPECT_NE(output.find("inclusive"), std::string::npos);
}

}  // namespace
