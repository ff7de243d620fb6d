#include "ToolUsage.h"

namespace usage {

const char tool[] =
    "usage: velim <command> [--plugin-dir DIR] [--] ...\n"
    "Loads the codec plug-ins (*codec.so) of a folder the way the host does and drives them.\n"
    "  codecs                 list each plug-in's format name, description, versions and format strings\n"
    "  info FILE              print the frames of FILE, their levels, properties and correlation as JSON\n"
    "  read FILE --frame N --out OUT [--region ROW0,COL0,ROW1,COL1] [--subsample ROWS,COLS]\n"
    "                         write the rows of frame N as PGM (8- or 16-bit grey) or PPM (RGB)\n"
    "--plugin-dir DIR: where the plug-ins are; by default the folder that holds velim. After --, every\n"
    "word is the command or FILE, also one that begins with -.\n"
    "FILE must be a regular file: a FIFO or a device is refused before it is opened.\n"
    "`velim <command> --help` tells more about one command; docs/velim.md is the manual.\n"
    "Exit status: 0 success; 1 a file cannot be read or written (FILE, OUT, the plug-in folder or a\n"
    "plug-in) or does not hold what is asked of it (a frame, region or sub-sampled size); 2 a command line\n"
    "that is not understood (an unknown command or option, an option the command does not take or that is\n"
    "given twice, a missing, empty, malformed or out-of-range value, a FILE missing, empty or one too\n"
    "many). Each failure is one line on stderr, its control characters escaped.\n";

const char codecs[] =
    "usage: velim codecs [--plugin-dir DIR]\n"
    "Prints a JSON array with one object per plug-in, by file name: file, format name, description,\n"
    "remark, codec version, API version and format strings. A plug-in that does not load, or makes no\n"
    "codec (its language resource library is missing, does not load, lies at a path longer than the\n"
    "plug-ins take, or in a folder whose name holds \\ or is not UTF-8), is listed with an error, also\n"
    "reported on stderr, and the exit status is then 1.\n";

const char info[] =
    "usage: velim info [--plugin-dir DIR] FILE\n"
    "Asks every codec identifyFile, opens FILE with the first that answers 0 and prints one JSON\n"
    "object: each codec's answer, the codec, and per frame its index, rows, columns, bits per pixel,\n"
    "colour and data model, its levels (the sizes read --subsample takes) and the levels of the image\n"
    "that its decoder does not make (with why), every property (name, identifier, type, value) and the\n"
    "correlation; host values are given by number and by name. Bytes of a text that are not UTF-8 are\n"
    "shown as U+FFFD. When no codec answers 0, the error says what each answer means and what the codec's\n"
    "own code finds in the file that the codec does not take.\n";

const char read[] =
    "usage: velim read [--plugin-dir DIR] FILE --frame N --out OUT [--region ROW0,COL0,ROW1,COL1]\n"
    "                  [--subsample ROWS,COLS]\n"
    "Delivers the rows of frame N (0 to the file's number of frames less one) through the frame's row\n"
    "iterator and writes them as PGM (8- or 16-bit grey) or PPM (RGB).\n"
    "--out: the file to write, or - for the standard output. A file gets the image only once every row is\n"
    "  written into a temporary file, so a failed read, or one ended by a signal (any that a program can\n"
    "  catch: Ctrl-C, Ctrl-\\, a kill, a closed terminal or pipe; not SIGKILL), leaves an earlier OUT as\n"
    "  it was. A new OUT, or one that a rename leaves as it was, then takes the temporary file's place;\n"
    "  any other (hard links, another user's file, a mount point, a folder that takes no new file) is\n"
    "  written over in place, keeping every name, its owner, group and mode (docs/velim.md says what an\n"
    "  interruption then leaves). A device, FIFO or terminal is written directly. -, /dev/stdout,\n"
    "  /dev/fd/N and /proc/self/fd/N mean descriptor 1 or N as velim was started with it: whatever it\n"
    "  leads to is written through it, at its end where it was opened to append (>>), and one that was\n"
    "  not open is refused. OUT may not be, under any name, FILE, a file the read opens or names (a FAST\n"
    "  product's header and band files, present or not), a file velim loads (the plug-ins, their language\n"
    "  libraries, qvgeo.so and the other libraries of the plug-in folder or of the process) or any other\n"
    "  program or library (an ELF file), the registry file (VELIM_REGISTRY) or, for a MrSID file, GDAL's\n"
    "  log (CPL_LOG), a file of GDAL's or PROJ's data folders or a new one in them, or a regular file velim\n"
    "  has open (but those it was started with) or mapped just before OUT is written and before it gets the\n"
    "  image; a question of these that the system cannot answer refuses OUT too.\n"
    "--region: the rectangle to read, row first, both corners inclusive; it must lie inside the frame.\n"
    "--subsample: the size, rows first, to deliver the frame (or the region) at: its own size, or that\n"
    "  size halved once or more, down to the coarsest level the frame's decoder makes, the remainder\n"
    "  dropped on both or kept on both, where that gives rows and columns and no other level has the same\n"
    "  size. A region (or frame) of one row or one column is delivered at its own size only. Any other size\n"
    "  is refused, saying why (of the region with --region) and naming the sizes delivered near it. With\n"
    "  --region the rows and columns delivered begin at the region's first row and column halved as often.\n"
    "A frame that gives no rows, and a row that cannot be read, are reported with what the codec's own\n"
    "code finds in the file.\n";

}  // namespace usage
