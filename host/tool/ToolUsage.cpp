/*
 * Holds the help texts of the tool, one for the whole program and one for each command. Each is a
 * single string made of adjacent literals, so every printed line needs its own \n and continuation
 * lines carry their indent inside the quotes. The texts promise behaviour that lives in the
 * command code, so a change to options, checks or exit statuses there has to be made here as well.
 */
#include "ToolUsage.h"

namespace usage {

// The split between statuses 1 and 2 shows in runRead: a malformed --frame ends with ExitUsage,
// while a frame number past the file's last one is an ordinary failure, because it takes the
// opened file to find out.
const char tool[] =
    "usage: velim <command> [--plugin-dir DIR] ...\n"
    "Loads the codec plug-ins (*codec.so) of a folder the way the host does and drives them.\n"
    "  codecs                 list each plug-in's format name, description, versions and format strings\n"
    "  info FILE              identify FILE with every codec, open it with the first that answers 0 and\n"
    "                         print its frames, properties and correlation as JSON\n"
    "  read FILE --frame N --out OUT [--region ROW0,COL0,ROW1,COL1] [--subsample ROWS,COLS]\n"
    "                         write the rows of frame N as PGM (8- or 16-bit grey) or PPM (RGB)\n"
    "--plugin-dir DIR: where the plug-ins are; by default the folder that holds velim.\n"
    "FILE must be a regular file: a FIFO or a device is refused before it is opened.\n"
    "`velim <command> --help` tells more about one command.\n"
    "Exit status: 0 success; 1 a file cannot be read or written (FILE, OUT, the plug-in folder or a\n"
    "plug-in) or does not hold what is asked of it (a frame, region or sub-sampled size); 2 a usage\n"
    "error: an unknown command or option, an option the command does not take or that is given twice, a\n"
    "missing, empty or malformed value, a FILE missing, empty or one too many. Each failure is one line on\n"
    "stderr.\n";

// A status of 1 does not mean that the array is missing: a plug-in that makes no codec still has
// its entry there, with an error.
const char codecs[] =
    "usage: velim codecs [--plugin-dir DIR]\n"
    "Prints a JSON array with one object per plug-in: file, format name, description, remark, codec\n"
    "version, API version and format strings. A plug-in that makes no codec (its language resource\n"
    "library is missing, or its path is longer than the plug-ins accept) is listed with an error; it and\n"
    "any plug-in that does not load are also reported on stderr, and the exit status is then 1.\n";

// The quoted sentence is an example of what identifyAnswerReason adds for a MrSID file that
// sidcodec.so answers 2 for, so it should keep the wording of that message.
const char info[] =
    "usage: velim info [--plugin-dir DIR] FILE\n"
    "Asks every codec identifyFile, opens FILE with the first that answers 0 and prints one JSON\n"
    "object: the codec, each codec's answer, and per frame its index, rows, columns, bits per pixel,\n"
    "colour and data model, every property (name, identifier, type, value) and the correlation.\n"
    "Texts are printed as UTF-8; bytes of a property value that are not valid UTF-8 are shown as the\n"
    "replacement character U+FFFD. When no codec answers 0, the error says what each answer means and,\n"
    "where velim can read it from the file, what the file holds that the codec does not take\n"
    "(\"MG2 version 1.2 is not read (versions up to 1.1 are)\").\n";

const char read[] =
    "usage: velim read [--plugin-dir DIR] FILE --frame N --out OUT [--region ROW0,COL0,ROW1,COL1]\n"
    "                  [--subsample ROWS,COLS]\n"
    "Delivers the rows of frame N through the frame's row iterator and writes them as PGM (8-bit grey;\n"
    "16-bit grey as 16-bit PGM) or PPM (RGB from 4-byte pixels).\n"
    "--frame: from 0 to the file's number of frames less one.\n"
    "--out: the file to write, or - for the standard output. A file is written under a temporary name in\n"
    "  its folder and takes its name only once every row is written, so a failed read, or one ended by a\n"
    "  signal (any that a program can catch: Ctrl-C, Ctrl-\\, a kill, a closed terminal or pipe; not\n"
    "  SIGKILL), leaves no part of an image and an earlier OUT as it was. A device, FIFO or terminal is\n"
    "  written directly. -, /dev/stdout, /dev/fd/N and /proc/self/fd/N mean descriptor 1 or N as velim\n"
    "  was started with it: whatever it leads to is written through it, at its end where it was opened to\n"
    "  append (>>), and one that was not open is refused. OUT may not be, under any name, FILE, a file the\n"
    "  read opens or names (a FAST product's header and band files, present or not) or a file velim loads\n"
    "  (the plug-ins, their language libraries, qvgeo.so and the other libraries of the plug-in folder or\n"
    "  of the process).\n"
    "--region: the rectangle to read, row first, both corners inclusive; it must lie inside the frame.\n"
    "--subsample: the size, rows first, to deliver the frame (or the region) at: its own size, or one of\n"
    "  the reduced sizes the frame delivers, its rows and columns halved once or more as far as its\n"
    "  levels go, the remainder dropped on both or kept on both as one more row and column. Any other\n"
    "  size is refused, naming the sizes the frame delivers near it. With --region the rows and columns\n"
    "  delivered begin at the region's first row and column halved as often.\n"
    "A frame that gives no rows is reported with what its file says of it where velim can read that\n"
    "(\"the header says 16 bits a sample; DOQ frames are delivered at 8 bits only\").\n";

}  // namespace usage
