// The file `velim read` writes. "-" and the names of a descriptor (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N and any name that leads to one of them) stand for descriptor N as velim was started
// with it, looked at when the object is made, before velim opens anything: whatever it leads to is
// written through it, appending where it was opened to append, and one that was not open is refused. A
// device, FIFO or terminal that exists under another name is written directly. Any other file gets the
// image only once every byte of it is written into a temporary file, so that a failed read leaves no
// part of an image and an earlier file as it was:
// - a new file, and an existing one that a rename leaves as its user had it, is a temporary file in its
//   folder, synced to the disk and renamed over the path (the folder synced after); a signal that ends
//   the process while it is written removes it. Whether the rename still leaves everything is asked
//   again just before it: where it does not any more (a link or a mount made since), the file is
//   written in place as below;
// - any other existing file (one of several names, another user's, of a group the user may not give a
//   new file, one with extended attributes, a mount point, or one whose folder takes no new file) keeps
//   every name, its owner, group, mode and attributes: it is written over in place, from its first
//   byte, from a temporary file without a name, with the space it needs reserved first, the signals
//   that end the process held until it is done, and the file synced before it is said written. An
//   exclusive lock on it, taken before it is looked at and kept until it is written, makes a second
//   velim that writes it in place wait for the first; a file put under the name meanwhile is the one
//   then written.
// A question that decides how the file is written and that the system cannot answer (does it exist,
// how many names has it, whose is it) is never taken for an answer that leads to a rename.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "FileAccess.h"

class OutputFile {
 public:
  explicit OutputFile(std::string path);
  // Removes the temporary file unless commit succeeded.
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  const std::string &path() const { return path_; }
  // The path, or "the standard output" for "-".
  std::string name() const;
  // The file that writing would reach now (through the descriptor, or by name after symlinks); false
  // when there is none yet.
  bool existingIdentity(FileIdentity &identity) const;
  // Where the file that writing would reach by name lies (after symlinks), whether it exists or not;
  // false for a descriptor, and when the folder does not exist.
  bool reachedPlace(FilePlace &place) const;
  // Creates the temporary file and, for an existing file, opens it to be written in place or checks
  // that it may be replaced (or takes the descriptor or the direct target); false with error() set.
  bool open();
  // After open: whether the bytes reach the file only at commit, by a rename or in place (rather than
  // going straight to the file the path reaches).
  bool writesAtCommit() const { return mode_ == Mode::Renamed || mode_ == Mode::InPlace; }
  // The descriptors the object holds: they are the output's own, not files velim must keep.
  std::vector<int> descriptors() const;
  bool write(const void *data, size_t size);
  // Writes what is buffered and gives the file its bytes: renames the temporary file over the path, or
  // writes the existing file over; false with error() set, and the temporary file removed, when any of
  // it fails.
  bool commit();
  // Gives up a file that is not to be committed: the temporary file is removed. Answers why the run
  // cannot end clean all the same: a temporary file left behind ("... could not be removed"), or empty.
  std::string abandon();
  bool failed() const { return !reason_.empty(); }
  // After a failure: the name and the system's reason, e.g. "cannot write out.pgm: No space left on
  // device", with what the file holds where a write over it began, and any temporary file left behind.
  std::string error() const { return "cannot write " + name() + ": " + reason_; }

 private:
  enum class Mode { None, Through, Renamed, InPlace };
  // Opens the file the path names now, as its kind asks: a new one, an existing regular file, or any
  // other kind written directly.
  bool openByName();
  bool openNew();
  bool openExisting();
  bool openUnnamed();
  bool createTemporary(mode_t mode);
  // Gives the temporary file the group and mode of the open file, which it is to replace; false where
  // it cannot, or where it carries extended attributes (from a folder's default access control list)
  // that the file lacks.
  bool temporaryTakesPlaceOf(int file);
  bool flush();
  bool renameOver();
  bool writeInPlace();
  // Words for a failure of the temporary file: where it is, and, in TMPDIR's folder, what works instead.
  bool failTemporary(int error, const std::string &what);
  bool fail(int error);
  // Closes what is open and removes the temporary file; false, with leftBehind_ set, when it stays.
  bool discard();
  bool removeTemporary();

  std::string path_;
  // A copy of the descriptor that the path names, made when the object is made; -1 when it names none
  // or once open() has taken it.
  int named_ = -1;
  // Why the path cannot be written, found when the object was made; 0 when nothing was found.
  int namingError_ = 0;
  // The file written by name: the path after symlinks.
  std::string destination_;
  Mode mode_ = Mode::None;
  // The temporary file's name; empty when it has none.
  std::string temporary_;
  // The folder the temporary file was made in, and whether that is TMPDIR's (or /tmp).
  std::string temporaryFolder_;
  bool inTemporaryFolder_ = false;
  // Words for a temporary file that could not be removed; empty when none was left.
  std::string leftBehind_;
  // Where the bytes go before commit: the temporary file, or the file itself when written through.
  int descriptor_ = -1;
  // The existing file written in place at commit, locked.
  int target_ = -1;
  std::vector<char> buffer_;
  std::string reason_;
};
