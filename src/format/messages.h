// Every line that river prints, as printf formats, with the reasons that complete a "broken"
// line. Whatever river prints comes from here and nowhere else; each text is written once,
// however many places print it. Texts alone, so there is no messages.cc.
#pragma once

namespace river {

// The usage text, printed for a wrong number of arguments.
constexpr char kUsageText[] =
    "\n"
    "Usage : river {0|1|2|3|4} <avb file(non ext.)>\n"
    "  or  : river 5 <avb of head(non ext)> <avb of body(non ext)>\n"
    "0 : separate header & bmps (for HEAD)\n"
    "1 : separate header & bmps (for BODY)\n"
    "2 : build avb\n"
    "3 : only separate header (for HEAD)\n"
    "4 : only separate header (for BODY)\n"
    "5 : (Easy mode for v0.0.60 Editor & Border Setting Off)\n";

// The start: an argument that is no text (an unpaired UTF-16 surrogate on Windows), by its
// number.
constexpr char kUnreadableArgument[] =
    "Error : Argument %d can't be read: it holds an unpaired UTF-16 surrogate.\n";

// The last line of river and avbinfo on Windows when the program has its console to itself, as
// after a double-click: the window closes when the program ends.
constexpr char kPressAKeyToClose[] = "Press a key to close this window.\n";

// The entry: an unknown mode, the easy-mode stage lines (with a stage's result) and the final
// line of a run.
constexpr char kUnknownMode[] = "Unknown mode %s.\n";
constexpr char kHeadSplitResult[] = "Head avb splitting : %d\n";
constexpr char kBodySplitResult[] = "Body avb splitting : %d\n";
constexpr char kBuildResult[] = "Build avb : %d\n";
constexpr char kCompleted[] = "Completed.\n";
constexpr char kErrorOccurred[] = "Error occurred. Program terminated.\n";

// The split's report of the AVB it reads, in the order of printing.
constexpr char kTypeLine[] = "Type : %x\n";
constexpr char kInfoBlockLine[] = "Information block : %ld bytes.\n";
constexpr char kEmotionsLine[] = "Emotions : %d\n";
constexpr char kIconLine[] = "Icon BMP : %d bytes.\n";

// The split's failures. An AVB given by no base name is named "(null)".
constexpr char kCantOpenAvb[] = "Can't open %s.AVB file.\n";
constexpr char kNoBaseName[] = "(null)";
// After the line that an AVB or head header file cannot be opened, when the base name was typed
// with ".avb" and names an existing file: the base name without that extension.
constexpr char kWithoutAvbHint[] = "Give the name without .avb: %s\n";
constexpr char kNotEnoughMemory[] = "Not enough memory.\n";
constexpr char kNotSupportedType[] = "%s.AVB is Not supported type(type 4-5).\n";
constexpr char kHeaderWriteError[] = "file %s write error.\n";
constexpr char kGroupWriteError[] = "%d %s Write Error.\n";  // the copy's code and the path

// A broken AVB (by its base name) or header file (by its path), with one of the reasons below.
constexpr char kBrokenAvb[] = "%s.AVB is broken: %s.\n";
constexpr char kBrokenHeader[] = "%s is broken: %s.\n";

// Reasons of a broken AVB (the split) or header file (the build).
constexpr char kNameTooLong[] = "the name string runs past the first 4096 bytes";
constexpr char kFieldsPastWindow[] =
    "the fields after the name string run past the first 4096 bytes";
constexpr char kCountPastWindow[] = "its emotion count lies past the first 4096 bytes";
constexpr char kLengthUnreadable[] = "its length cannot be read";
constexpr char kFileTooLarge[] = "the file is 2 GiB or larger";
constexpr char kNoRecords[] = "it holds no emotion records";
constexpr char kCountNegative[] = "its emotion count %d is negative";
constexpr char kRecordsPastInfoBlock[] = "the emotion records run past the information block";
constexpr char kIconNegative[] = "the icon has a negative size";
constexpr char kFirstImageBeforeFile[] = "the first image starts before the file";
constexpr char kImageNegative[] = "the image of group %d has a negative size";
constexpr char kMaskNegative[] = "the mask of group %d has a negative size";
constexpr char kMaskBeyondEnd[] = "the mask of group %d starts beyond the end of the file";
constexpr char kCountOutOfRange[] = "its emotion count %d is outside 0 to 30";
// A header file of more records than a two-table AVB holds in a table (the split of an AVB of as
// many records wrote it), with its path, its count and the most there may be.
constexpr char kTooManyMoods[] =
    "Error : %s holds %d moods, and a table of a two-table AVB holds at most %d.\n";
constexpr char kRecordsTooLong[] = "its records run past the first 4096 bytes";
// Reasons of a header file that ends before the build has all it takes from it, or that holds
// another table than the single-table form's (with its type word).
constexpr char kEndsBeforeName[] = "it ends before its name string does";
constexpr char kEndsBeforeCount[] = "it ends before its emotion count does";
constexpr char kEndsBeforeRecords[] = "it ends before its records do";
constexpr char kWrongTableType[] = "its table type is %d, where 9 belongs";

// The overwrite question, its line end after a yes, and the end after a no.
constexpr char kOverwriteQuestion[] = "File %s has already existed. Over write ?(Y/N)";
constexpr char kOverwriteYes[] = "\n";
constexpr char kOverwriteNo[] = "\nProgram terminated.\n";

// The build's failures while it appends a side file or patches the output.
constexpr char kCantOpenFile[] = "Error : File %s can't open.\n";
constexpr char kCantReadFile[] = "Error : File %s can't read.\n";
// A side file that ends before the length it had when the build opened it (cut or rewritten
// meanwhile), before the line that it can't be read.
constexpr char kChangedWhileRead[] = "Error : %s changed while it was read.\n";
constexpr char kReach2GiB[] = "Error : File %s makes the AVB reach 2 GiB.\n";
constexpr char kCantWriteFile[] = "Error : Can't write file.\n";
constexpr char kSeekError[] = "seek error.\n";
constexpr char kWriteError[] = "write error.\n";

// The build's failures while it writes a head group's half sizes.
constexpr char kHalfSizeSeekError[] = "seekerror\n";
constexpr char kHalfWidthWriteError[] = "fwrite error X\n";
constexpr char kHalfHeightWriteError[] = "fwrite error Y\n";
constexpr char kGetXYsizeError[] = "GetXYsize error : %s\n";

// The temporary file of the build's output or of a split's side file cannot be made beside it (a
// folder the user may not write, say), by the path of the file it was to become.
constexpr char kCantCreateOutput[] = "Error : Can't create %s.\n";

// A folder that stands where a side file belongs, by the file's path: nothing can take its place.
constexpr char kFolderInPlace[] = "Error : %s is a folder, where a file belongs.\n";

// Putting the complete output in place of the target: its final close and sync, or the sync of
// its folder after the rename, failed; or the rename did.
constexpr char kCantFinishOutput[] = "Error : Can't finish writing %s.\n";
constexpr char kCantReplace[] = "Error : Can't replace %s.\n";

// A name that matches several entries of its directory ignoring case and none exactly: the name
// as composed, then the first two of those entries in byte order. Such a name is never used.
constexpr char kAmbiguousName[] =
    "Error : %s is ambiguous: %s and %s differ only in letter case.\n";

// A name that does not exist as written and whose folder cannot be listed (it may be written but
// not read) to look for it in another letter case, by the name as composed. Such a name is never
// used: river cannot tell whether a file of another case stands there.
constexpr char kFolderUnlisted[] =
    "Error : Can't read the folder of %s to look for it in any letter case.\n";

// A head base name whose header file would be the body's too (its last component is BODY), with
// the head header path as the build forms it.
constexpr char kSharedHeaderFile[] =
    "Error : %s would be both the head's and the body's header file.\n";

// A head base name whose icon file would be one of the group bitmaps (its last component is a
// numbered side-file name such as HDGRP_00), with the icon path.
constexpr char kIconIsGroupBitmap[] = "Error : %s would be both the icon and a group bitmap.\n";

// Easy mode's two base names, whose side files would lie in two folders while the build looks
// for all of them beside the head.
constexpr char kNotOneFolder[] =
    "Error : %s and %s are not in one folder: easy mode builds from side files beside the head.\n";

// Easy mode's head base name, whose AVB holds no icon, and its body base name, whose AVB holds one:
// the two the other way round, which would build over the body AVB an avatar without an icon.
constexpr char kHeadAndBodySwapped[] =
    "Error : %s has no icon and %s has one: give the head first.\n";

// A run that finds a folder it uses held by another run, with that folder, before it waits.
constexpr char kWaitingForFolder[] = "Waiting for another river run in %s ...\n";

// Text typed with a Japanese input method left on: a mode in full-width digits (as typed, then
// in half-width digits), and, after the usage text, arguments run together by full-width spaces.
constexpr char kFullWidthMode[] =
    "Error : The mode %s is written in full-width digits: type %s, with the IME off.\n";
constexpr char kFullWidthSpace[] =
    "An argument holds a full-width space: separate the arguments with half-width\n"
    "spaces, with the IME off.\n";

// river.exe alone in its console, as a double-click or a drop of files on it in Explorer starts
// it: its own sentences, in English and in Japanese (the user's interface language chooses),
// each line short enough for a console 80 columns wide.
// After the usage text of a double-click:
constexpr char kDoubleClickHint[] =
    "To convert, drop the head AVB and the body AVB on river.exe together,\n"
    "or open river.html beside it.\n";
constexpr char kDoubleClickHintJa[] =
    "変換するには、頭の AVB と体の AVB を一緒に river.exe にドロップするか、\n"
    "同じフォルダーの river.html を開いてください。\n";
// A drop of one file, or of more than two:
constexpr char kDropTwoFiles[] =
    "Drop two files on river.exe together, the head AVB and the body AVB:\n"
    "select both, then drag them onto it.\n";
constexpr char kDropTwoFilesJa[] =
    "頭の AVB と体の AVB の二つを選び、一緒に river.exe にドロップしてください。\n";
// A drop of two files of which neither, or both, hold an icon:
constexpr char kDropHeadUntold[] =
    "Can't tell which of the two is the head: the head AVB holds an icon.\n"
    "Drop one head AVB and one body AVB on river.exe together.\n";
constexpr char kDropHeadUntoldJa[] =
    "二つのどちらが頭か分かりません。頭の AVB にはアイコンがあります。\n"
    "頭の AVB と体の AVB を一つずつ選び、一緒に river.exe にドロップしてください。\n";

}  // namespace river
