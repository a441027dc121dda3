// The "Analyzed file" window: the text of the analysed file, or the lines of
// one address; F3 searches the address, its occurrences are red, and the
// address list can be exported as text with its locations.
#pragma once
#include <string>
#include <string_view>

#include "classlib/Buttons.h"
#include "classlib/ComCtrls.h"
#include "classlib/Dialogs.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Menus.h"
#include "classlib/StdCtrls.h"
#include "monitor/uMonitorHost.h"

extern std::string SearchedAddress;   // whose lines the window shows or searches
extern int SearchFrom;                // after the last F3 hit; 0 starts over

// What the window gives its rich edit is bounded by what a 32-bit process
// under Wine can hold and show: there a rich edit takes about 160 bytes of
// memory for every character and 4 KB for every line it holds, its time
// grows faster than its memory (a log of 1 MB: some 250 MB and 2 to 3 s; of
// 4 MB: 850 MB and 75 s, in 2 GB of address space), and an allocation it is
// refused ends the program. So the window shows at most the first
// ShownTextLimit characters and ShownLinesLimit lines (less when the
// process has less memory left) and breaks lines longer than
// ShownLineLimit into pieces, at a character that is not part of an address
// where it can (time also grows with the square of a line's length). A note
// first tells how many lines were left out and why (a line shown in part
// counts).
constexpr size_t ShownTextLimit = 1u << 20;
constexpr int ShownLinesLimit = 32768;
constexpr size_t ShownLineLimit = 4096;
constexpr size_t RichEditBytesPerChar = 160, RichEditBytesPerLine = 4096;
// What the rest of the program may still need, beside the rich edit.
constexpr size_t RichEditReserve = 256u << 20;

// The memory the rich edit may take for a text now: what ShownTextLimit
// characters in ShownLinesLimit lines take, or what the address space the
// process can still reserve (and the system's memory) less RichEditReserve
// allows, whichever is less.
size_t ShownTextBudget();

// Builds the text the window shows, line by line, within Budget bytes of the
// rich edit's memory.
class TShownText {
public:
  explicit TShownText(size_t Budget = ShownTextBudget()) : FBudget(Budget) {}
  void Add(std::string_view Line, const char* Prefix = "");
  std::string Text() const;   // the note first, then the lines joined by CR LF
  int Lines() const { return FLines; }
  int LeftOut() const { return FLeftOut; }

private:
  std::string FText;
  size_t FBudget, FLeftOutBytes = 0;
  int FLines = 0, FPieces = 0, FLeftOut = 0;
  bool FByMemory = false;   // the budget, not the limits, left lines out
  bool Room(size_t Piece);  // whether one more piece of that size is shown
};

// What the window shows when no memory was left even for the text.
extern const char* const NoMemoryText;

// A rich edit's text as its positions count it (a line break is one
// character).
std::string RichEditText(TRichEdit* RichEdit);
// Colours every whole occurrence of the address Text red (none when Text is
// empty) in the rich edit's text: its window's, or while it has none the
// text it holds (Text()). A new window takes the text with its colours in
// one stream, after a stand-in that needs the same scroll bars; the
// selection ends collapsed at the start. (Under Wine a rich edit's colours
// set a hit at a time, or its whole text replaced in place, take minutes
// with thousands of hits.)
void HighlightOccurrences(TRichEdit* RichEdit, const std::string& Text);

// The status text for the lines of an address: " 2 instances of 1.2.3.4 found."
std::string InstancesText(int Count, const std::string& Address);

// One line of the address-list export: the address, the place ("Unknown"
// when it has none), the country and the coordinates (degrees with N/S and
// E/W; nothing for a location without them), each when chosen.
std::string ExportLine(const std::string& Address, const std::string& Location, bool IP, bool Country,
                       bool City, bool Coordinates);

class TForm6 : public TAppWindowForm {
  DECLARE_CLASSINFO(TForm6)
public:
  explicit TForm6(TComponent* AOwner);

  TRichEdit* RichEdit1;
  TStatusBar* StatusBar1;
  TPanel* Panel1;   // the export choices
  TGroupBox* GroupBox1;
  TCheckBox* CheckBox2;   // "IP address"
  TCheckBox* CheckBox3;   // "Country"
  TCheckBox* CheckBox4;   // "City"
  TCheckBox* CheckBox5;   // "Coordinates"
  TBitBtn* BitBtn1;       // "Proceed"
  TBitBtn* BitBtn2;       // Cancel
  TMainMenu* MainMenu1;
  TMenuItem* File1;
  TMenuItem* OPen1;
  TMenuItem* Exportlist1;
  TMenuItem* Unload1;
  TMenuItem* Options1;
  TMenuItem* corren;     // "Show corresponding entries only"
  TMenuItem* showthis;   // "Show this window automatically"
  TSaveDialog* SaveDialog1;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void CheckBox1Click(TObject* Sender);   // on corren
  void showthisClick(TObject* Sender);
  void RichEdit1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void Exportlist1Click(TObject* Sender);
  void BitBtn1Click(TObject* Sender);
  void BitBtn2Click(TObject* Sender);

  // The whole analysed file, as a new analysis shows it.
  void ShowWholeFile();
  // The lines of Address (or the whole file), its occurrences red, the
  // first one in view: the globe's "Show entries".
  void ShowEntries(const std::string& Address);
  // Replaces the text (a fresh control: emptying a large one is slow),
  // every whole occurrence of Address red.
  void SetShownText(const std::string& Text, const std::string& Address = "");
  void ClearText() { SetShownText(""); }

protected:
  // A size change gives the text a new control of the new size (see
  // KeepTextThroughResize); a minimised window lays nothing out.
  void WndProc(TMessage& Message) override;

private:
  TShownText WholeFile();
  TShownText EntriesOf(const std::string& Address, int& Count);
  void ScrollToFirst(const std::string& Address);
  void SetOption(int Index, bool On);
  void KeepTextThroughResize(TMessage& Message);
  std::string FHighlighted;                     // the address whose occurrences are red
  int FLaidOutWidth = -1, FLaidOutHeight = -1;  // the client size the controls were laid out for
};

extern TForm6* Form6;
