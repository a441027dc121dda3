#include "monitor/Unit6.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "monitor/uAddressMatch.h"
#include "monitor/uLocationDatabase.h"

IMPLEMENT_CLASSINFO(TForm6, TAppWindowForm)

TForm6* Form6 = nullptr;
std::string SearchedAddress;
int SearchFrom = 0;

namespace {
const char* const F3Hint = " Press F3 to search through file";

bool AddressCharacter(char C) { return (C >= '0' && C <= '9') || C == '.'; }

// The text a rich edit streams in.
struct TStreamSource {
  const std::string& Text;
  size_t At;
};
DWORD CALLBACK StreamIn(DWORD_PTR Cookie, LPBYTE Buffer, LONG Count, LONG* Done) {
  auto* s = reinterpret_cast<TStreamSource*>(Cookie);
  size_t n = std::min(static_cast<size_t>(std::max<LONG>(Count, 0)), s->Text.size() - s->At);
  // A CR at the end of one piece and its LF at the start of the next make
  // two line breaks: the pair stays in one piece.
  if (n > 1 && s->Text[s->At + n - 1] == '\r' && s->At + n < s->Text.size() && s->Text[s->At + n] == '\n') --n;
  std::memcpy(Buffer, s->Text.data() + s->At, n);
  s->At += n;
  *Done = static_cast<LONG>(n);
  return 0;
}

// Streamed in (plain text or, with SF_RTF, rich text): under Wine quicker
// with a large text than WM_SETTEXT.
void StreamInto(HWND RichEdit, const std::string& Text, WPARAM Format = SF_TEXT) {
  TStreamSource source{Text, 0};
  EDITSTREAM stream{};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
  stream.pfnCallback = StreamIn;
  SendMessageA(RichEdit, EM_STREAMIN, Format, reinterpret_cast<LPARAM>(&stream));
}

// Where the line from At ends (at a CR, an LF or the end), and where the
// next one starts: the rich edit breaks plain text at CR LF, CR and LF.
size_t LineEnd(const std::string& Text, size_t At) { return std::min(Text.find_first_of("\r\n", At), Text.size()); }
size_t NextLine(const std::string& Text, size_t End) {
  return End + (Text.compare(End, 2, "\r\n") == 0 ? 2 : 1);
}

// Wine's rich edit wraps its whole text again whenever its client area
// changes: a scroll bar comes or goes, the window is resized. In the 32-bit
// build that takes from 20 s to minutes for a log of 1 MB with an address on
// most lines, whose first wrap takes 1 to 3 s (each of its allocations then
// searches ever longer lists of free blocks). So a new control takes first
// a stand-in that needs the same scroll bars: as many empty lines as the
// text has lines (at most 1,000, more than a screen holds) and the text's
// widest line in Font. The text that replaces it finds the bars in place.
// And a resized window gives the text a new control of the new size
// (TForm6::KeepTextThroughResize).
std::string ScrollBarStandIn(const std::string& Text, HFONT Font) {
  std::array<int, 256> widths{};
  struct TScreen {
    HDC DC = GetDC(nullptr);
    ~TScreen() { ReleaseDC(nullptr, DC); }
  } screen;
  const HGDIOBJ old = SelectObject(screen.DC, Font);
  if (!GetCharWidth32A(screen.DC, 0, 255, widths.data())) widths.fill(1);
  SelectObject(screen.DC, old);
  const int tab = std::max(GetDeviceCaps(screen.DC, LOGPIXELSX) / 2, 1);   // the default tab stops
  constexpr int MostLines = 1000;
  int lines = 0;
  size_t widest = 0, widestAt = 0, widestSize = 0;
  for (size_t at = 0; at <= Text.size(); ++lines) {
    const size_t end = LineEnd(Text, at);
    size_t width = 0;
    for (size_t i = at; i < end; ++i)
      width = Text[i] == '\t' ? (width / tab + 1) * tab : width + widths[static_cast<unsigned char>(Text[i])];
    if (width > widest) {
      widest = width;
      widestAt = at;
      widestSize = end - at;
    }
    at = NextLine(Text, end);
  }
  std::string s;
  for (int i = 1; i < std::min(lines, MostLines); ++i) s += "\r\n";
  return s.append(Text, widestAt, widestSize);
}

void AppendHexEscape(std::string& Rtf, unsigned char C) {
  static const char digits[] = "0123456789abcdef";
  Rtf += "\\'";
  Rtf += digits[C >> 4];
  Rtf += digits[C & 15];
}

// Text as rich text with every whole occurrence of Address red, and nothing
// else set: the control's own font and colour stay. Its bytes are of the
// code page; each line break is one paragraph, so positions count as in the
// plain text.
std::string HighlightedRtf(const std::string& Text, const std::string& Address) {
  std::string rtf = "{\\rtf1\\ansi\\ansicpg" + std::to_string(GetACP()) + "{\\colortbl;\\red255\\green0\\blue0;}";
  rtf.reserve(rtf.size() + Text.size() + Text.size() / 4 + 16);
  size_t hit = FindAddress(Text, Address);
  for (size_t i = 0; i < Text.size();) {
    if (i == hit) {
      rtf += "{\\cf1 " + Address + "}";   // digits and dots
      i += Address.size();
      hit = FindAddress(Text, Address, i);
      continue;
    }
    const auto c = static_cast<unsigned char>(Text[i]);
    if (c == '\r' || c == '\n') {
      i = NextLine(Text, i);
      rtf += "\\par\r\n";
      continue;
    }
    ++i;
    if (c == '\t') {
      rtf += "\\tab ";
    } else if (c == '\\' || c == '{' || c == '}') {
      rtf += '\\';
      rtf += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      AppendHexEscape(rtf, c);
      // the second byte of a double-byte character, whatever it is
      if (IsDBCSLeadByte(c) && i < Text.size()) AppendHexEscape(rtf, static_cast<unsigned char>(Text[i++]));
    } else {
      rtf += static_cast<char>(c);
    }
  }
  // The rich edit drops the last paragraph mark of a stream: a text that
  // ends in a line break keeps it with one more.
  if (!Text.empty() && (Text.back() == '\r' || Text.back() == '\n')) rtf += "\\par";
  return rtf + "}";
}

std::string Degrees(double Value, char Negative, char Positive) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", std::fabs(Value));
  std::string s = buf;
  for (char& c : s)
    if (c == ',') c = '.';
  return s + (Value < 0 ? Negative : Positive);
}
}  // namespace

// ---- Text shown ----

const char* const NoMemoryText = "[Not enough memory is left to show this text.]";

namespace {
// How much of Want bytes of address space the process can still get, in
// pieces of 4 MB as a heap grows: reserved and given back at once. (Under
// Wine neither GlobalMemoryStatusEx nor the regions VirtualQuery calls free
// tell it.)
uint64_t AddressSpaceLeft(uint64_t Want) {
  constexpr size_t Piece = 4u << 20;
  std::array<void*, 256> held{};
  size_t n = 0;
  while (n < held.size() && n * uint64_t{Piece} < Want &&
         (held[n] = VirtualAlloc(nullptr, Piece, MEM_RESERVE, PAGE_NOACCESS)) != nullptr)
    ++n;
  for (size_t i = 0; i < n; ++i) VirtualFree(held[i], 0, MEM_RELEASE);
  return n * uint64_t{Piece};
}
}  // namespace

size_t ShownTextBudget() {
  constexpr uint64_t limits =
      uint64_t{ShownTextLimit} * RichEditBytesPerChar + uint64_t{ShownLinesLimit} * RichEditBytesPerLine;
  MEMORYSTATUSEX m{};
  m.dwLength = sizeof m;
  const uint64_t free = std::min(AddressSpaceLeft(limits + RichEditReserve),
                                 GlobalMemoryStatusEx(&m) ? m.ullAvailPageFile : limits + RichEditReserve);
  return static_cast<size_t>(std::min(limits, free > RichEditReserve ? free - RichEditReserve : 0));
}

bool TShownText::Room(size_t Piece) {
  const size_t size = FText.size() + (FPieces > 0 ? 2 : 0) + Piece;
  if (size > ShownTextLimit || FPieces >= ShownLinesLimit) return false;
  if (size * RichEditBytesPerChar + static_cast<size_t>(FPieces + 1) * RichEditBytesPerLine > FBudget) {
    FByMemory = true;
    return false;
  }
  return true;
}

void TShownText::Add(std::string_view Line, const char* Prefix) {
  const size_t prefix = std::strlen(Prefix);
  if (FLeftOut > 0) {   // only the first lines are shown
    ++FLeftOut;
    FLeftOutBytes += prefix + Line.size();
    return;
  }
  std::string line;
  size_t at = 0;
  try {   // a refused allocation leaves the rest out, as too little memory does
    line = Prefix + std::string(Line);
    do {
      size_t piece = line.size() - at;
      if (piece > ShownLineLimit) {
        // break before a run of address characters rather than inside it
        piece = ShownLineLimit;
        size_t back = piece;
        while (back > ShownLineLimit - 64 && AddressCharacter(line[at + back])) --back;
        if (back > ShownLineLimit - 64) piece = back;
      }
      if (!Room(piece)) {   // the rest of this line is not shown
        ++FLeftOut;
        FLeftOutBytes += line.size() - at;
        return;
      }
      if (FPieces > 0) FText += "\r\n";
      FText.append(line, at, piece);
      ++FPieces;
      at += piece;
    } while (at < line.size());
  } catch (const std::bad_alloc&) {
    FByMemory = true;
    ++FLeftOut;
    FLeftOutBytes += (line.empty() ? prefix + Line.size() : line.size()) - at;
    return;
  }
  ++FLines;
}

std::string TShownText::Text() const {
  if (FLeftOut == 0) return FText;
  char size[32];
  std::snprintf(size, sizeof size, "%.1f", static_cast<double>(FLeftOutBytes) / (1 << 20));
  const std::string why = FByMemory ? "too little memory is left to show " + std::string(FLeftOut > 1 ? "them" : "it")
                                    : "the window shows at most the first " +
                                          IntToStr(static_cast<int64_t>(ShownTextLimit >> 20)) + " MB or " +
                                          IntToStr(ShownLinesLimit) + " lines";
  // First, where it is seen at once (and a line wider than all before it
  // at the end of a long text takes Wine's rich edit ten times as long).
  const std::string lines = FLeftOut > 1 ? "The last " + IntToStr(FLeftOut) + " lines" : std::string("The last line");
  return "[" + lines + " (" + size + " MB) " + (FLeftOut > 1 ? "are" : "is") + " not shown: " + why + ".]" +
         (FPieces > 0 ? "\r\n" : "") + FText;
}

std::string RichEditText(TRichEdit* RichEdit) {
  const int length = RichEdit->GetTextLen();
  if (length <= 0) return {};
  std::string s(static_cast<size_t>(length) * 2 + 2, '\0');
  GETTEXTEX g{};
  g.cb = static_cast<DWORD>(s.size());
  g.flags = GT_DEFAULT;
  g.codepage = CP_ACP;
  const LRESULT n = SendMessageA(RichEdit->Handle(), EM_GETTEXTEX, reinterpret_cast<WPARAM>(&g),
                                 reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(std::max<LRESULT>(n, 0)));
  return s;
}

void HighlightOccurrences(TRichEdit* RichEdit, const std::string& Text) {
  const std::string shown = RichEdit->HandleAllocated() ? RichEditText(RichEdit) : RichEdit->Text();
  // built before the control is touched: a refused allocation leaves it as it was
  const std::string standIn = shown.empty() ? std::string() : ScrollBarStandIn(shown, RichEdit->Font()->Handle());
  const std::string rtf = Text.empty() ? std::string() : HighlightedRtf(shown, Text);
  RichEdit->DestroyHandle();
  RichEdit->SetText("");   // the window is made empty: streamed in, the text is quicker
  HWND h = RichEdit->Handle();
  // under the controls that lie over the text (the export choices)
  SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageA(h, WM_SETREDRAW, 0, 0);   // the stand-in is not seen
  StreamInto(h, standIn);
  if (Text.empty()) StreamInto(h, shown);
  else StreamInto(h, rtf, SF_RTF);
  SendMessageA(h, WM_SETREDRAW, 1, 0);
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

std::string InstancesText(int Count, const std::string& Address) {
  return " " + IntToStr(Count) + " instance" + (Count >= 2 ? "s" : "") + " of " + Address + " found.";
}

std::string ExportLine(const std::string& Address, const std::string& Location, bool IP, bool Country, bool City,
                       bool Coordinates) {
  const TLocationParts parts = SplitLocationLine(Location);
  std::string line;
  if (IP) line += Address + "  ";
  if (City) line += (parts.Place.empty() ? "Unknown" : parts.Place) + " ";
  if (Country) line += parts.Country + "  ";
  if (Coordinates && parts.HasCoordinates)
    line += Degrees(parts.LatitudeCode / 100, 'S', 'N') + " " + Degrees(parts.LongitudeCode / 100, 'W', 'E');
  return line;
}

// ---- The window ----

TForm6::TForm6(TComponent* AOwner) : TAppWindowForm(AOwner) {
  Name = "Form6";
  SetCaption("Analyzed file");
  SetBounds(160, 140, 640, 420);
  OnCreate = [this](TObject* S) { FormCreate(S); };
  OnShow = [this](TObject* S) { FormShow(S); };
  OnKeyDown = [this](TObject* S, WORD& K, TShiftState Sh) { RichEdit1KeyDown(S, K, Sh); };

  MainMenu1 = new TMainMenu(this);
  MainMenu1->Name = "MainMenu1";
  auto item = [this](TMenuItem* Parent, const char* AName, const char* ACaption) {
    auto* i = new TMenuItem(this);
    i->Name = AName;
    i->Caption = ACaption;
    (Parent ? Parent : MainMenu1->Items())->Add(i);
    return i;
  };
  File1 = item(nullptr, "File1", "File");
  OPen1 = item(File1, "OPen1", "Open new");
  Exportlist1 = item(File1, "Exportlist1", "Export list");
  Unload1 = item(File1, "Unload1", "Unload");
  Options1 = item(nullptr, "Options1", "Options");
  corren = item(Options1, "corren", "Show corresponding entries only");
  showthis = item(Options1, "showthis", "Show this window automatically");
  corren->Enabled = false;   // until an address is searched
  showthis->SetChecked(true);
  corren->OnClick = [this](TObject* S) { CheckBox1Click(S); };
  showthis->OnClick = [this](TObject* S) { showthisClick(S); };
  Exportlist1->OnClick = [this](TObject* S) { Exportlist1Click(S); };
  SetMenu(MainMenu1);

  StatusBar1 = new TStatusBar(this);
  StatusBar1->Name = "StatusBar1";
  StatusBar1->SetParent(this);
  StatusBar1->AddPanel()->SetWidth(250);
  StatusBar1->AddPanel()->SetWidth(150);
  TStatusPanel* f3 = StatusBar1->AddPanel();
  f3->SetWidth(150);
  f3->SetAlignment(TAlignment::taCenter);
  f3->SetText(F3Hint);

  RichEdit1 = new TRichEdit(this);
  RichEdit1->Name = "RichEdit1";
  RichEdit1->SetParent(this);
  RichEdit1->SetAlign(TAlign::alClient);
  RichEdit1->SetReadOnly(true);
  RichEdit1->ScrollBars = TScrollStyle::ssBoth;
  RichEdit1->WordWrap = false;
  RichEdit1->Font()->SetName("Courier");
  RichEdit1->Font()->SetSize(10);
  RichEdit1->OnKeyDown = [this](TObject* S, WORD& K, TShiftState Sh) { RichEdit1KeyDown(S, K, Sh); };

  Panel1 = new TPanel(this);
  Panel1->Name = "Panel1";
  Panel1->SetParent(this);
  Panel1->SetBounds(0, 0, 340, 162);
  Panel1->SetVisible(false);
  GroupBox1 = new TGroupBox(this);
  GroupBox1->Name = "GroupBox1";
  GroupBox1->SetParent(Panel1);
  GroupBox1->SetCaption(" Select fields to export ");
  GroupBox1->SetBounds(10, 8, 320, 96);
  auto box = [this](const char* AName, const char* ACaption, int X, int Y) {
    auto* c = new TCheckBox(this);
    c->Name = AName;
    c->SetParent(GroupBox1);
    c->SetCaption(ACaption);
    c->SetBounds(X, Y, 130, 20);
    c->SetChecked(true);
    return c;
  };
  CheckBox2 = box("CheckBox2", "IP address", 20, 26);
  CheckBox3 = box("CheckBox3", "Country", 170, 26);
  CheckBox4 = box("CheckBox4", "City", 20, 58);
  CheckBox5 = box("CheckBox5", "Coordinates", 170, 58);
  BitBtn1 = new TBitBtn(this);
  BitBtn1->Name = "BitBtn1";
  BitBtn1->SetParent(Panel1);
  BitBtn1->SetKind(TBitBtnKind::bkOK);
  BitBtn1->SetCaption("Proceed");
  BitBtn1->ModalResult = 0;
  BitBtn1->SetBounds(70, 118, 90, 28);
  BitBtn1->OnClick = [this](TObject* S) { BitBtn1Click(S); };
  BitBtn2 = new TBitBtn(this);
  BitBtn2->Name = "BitBtn2";
  BitBtn2->SetParent(Panel1);
  BitBtn2->SetKind(TBitBtnKind::bkCancel);
  BitBtn2->ModalResult = 0;
  BitBtn2->SetBounds(180, 118, 90, 28);
  BitBtn2->OnClick = [this](TObject* S) { BitBtn2Click(S); };

  SaveDialog1 = new TSaveDialog(this);
  SaveDialog1->Name = "SaveDialog1";
}

void TForm6::FormCreate(TObject*) {
  if (MonitorHost) {
    TStringList& o = MonitorHost->Options();
    corren->SetChecked(o.Count() > 0 && StrToBool(o[0]));
    showthis->SetChecked(o.Count() > 1 && StrToBool(o[1]));
  }
  OPen1->OnClick = [](TObject* S) {
    if (MonitorHost) MonitorHost->EnterIP1Click(S);
  };
  Unload1->OnClick = [](TObject* S) {
    if (MonitorHost) MonitorHost->Unloadanalysedfile1Click(S);
  };
  SearchFrom = 0;
  if (!corren->Enabled) StatusBar1->Panels(2)->SetText("");
}

void TForm6::FormShow(TObject*) {
  const int count = MonitorHost ? MonitorHost->AnalyzedAddresses().Count() : 0;
  StatusBar1->Panels(1)->SetText(" " + IntToStr(count) + " unique IP addresses");
  StatusBar1->Panels(2)->SetText(corren->Checked() || !corren->Enabled ? "" : F3Hint);
}

void TForm6::SetOption(int Index, bool On) {
  if (!MonitorHost) return;
  TStringList& o = MonitorHost->Options();
  while (o.Count() <= Index) o.Add("0");
  o.Put(Index, On ? "1" : "0");
}

void TForm6::SetShownText(const std::string& Text, const std::string& Address) {
  // Emptying a rich edit holding much text takes long; a new one is quick.
  RichEdit1->DestroyHandle();
  RichEdit1->SetText(Text);
  FHighlighted = Address;
  // no window yet: plain text waits in the control until it is made
  if (HandleAllocated() || !Address.empty()) HighlightOccurrences(RichEdit1, Address);
  SearchFrom = 0;
}

void TForm6::WndProc(TMessage& M) {
  if (M.Msg == WM_SIZE) {
    // A minimised window lays nothing out: the text keeps its size and is
    // not wrapped again, twice.
    if (M.WParam == SIZE_MINIMIZED) return;
    const int width = LOWORD(M.LParam), height = HIWORD(M.LParam);
    const bool resized = width != FLaidOutWidth || height != FLaidOutHeight;
    FLaidOutWidth = width;
    FLaidOutHeight = height;
    if (resized && RichEdit1->HandleAllocated() && RichEdit1->GetTextLen() > 0) {
      KeepTextThroughResize(M);
      return;
    }
  }
  TAppWindowForm::WndProc(M);
}

// Wrapped again at its new size, a large text would keep the window for
// minutes in the 32-bit build (see ScrollBarStandIn). So the text leaves its
// control before the controls are laid out, and a control of the new size
// takes it with its colours as when it is shown. What the user sees stays:
// the first line in view, the horizontal scroll, the selection (the caret)
// and the focus.
void TForm6::KeepTextThroughResize(TMessage& M) {
  HWND h = RichEdit1->Handle();
  const bool focused = GetFocus() == h;
  CHARRANGE selection{};
  SendMessageA(h, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
  const LRESULT top = SendMessageA(h, EM_GETFIRSTVISIBLELINE, 0, 0);
  POINT scrolled{};
  SendMessageA(h, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scrolled));
  std::string text;
  try {
    text = RichEditText(RichEdit1);
  } catch (const std::bad_alloc&) {   // no room to take it out: wrapped again where it is
    TAppWindowForm::WndProc(M);
    return;
  }
  RichEdit1->DestroyHandle();
  RichEdit1->SetText(text);
  TAppWindowForm::WndProc(M);   // the controls laid out: the text has no window to wrap
  try {
    HighlightOccurrences(RichEdit1, FHighlighted);
  } catch (const std::bad_alloc&) {
    SetShownText(NoMemoryText);
    return;
  }
  h = RichEdit1->Handle();
  SendMessageA(h, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&selection));   // and in view
  SendMessageA(h, EM_LINESCROLL, 0, top - SendMessageA(h, EM_GETFIRSTVISIBLELINE, 0, 0));
  SendMessageA(h, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, scrolled.x), 0);
  if (focused) RichEdit1->SetFocus();
}

TShownText TForm6::WholeFile() {
  TShownText t;
  if (MonitorHost) MonitorHost->AnalyzedFileLines().ForEach([&](std::string_view Line) { t.Add(Line); });
  return t;
}

TShownText TForm6::EntriesOf(const std::string& Address, int& Count) {
  TShownText t;
  Count = 0;
  if (!MonitorHost) return t;
  MonitorHost->AnalyzedFileLines().ForEach([&](std::string_view Line) {
    if (!ContainsAddress(Line, Address)) return;
    ++Count;
    t.Add(Line, " ");
  });
  return t;
}

void TForm6::ShowWholeFile() {
  try {
    SetShownText(WholeFile().Text());
  } catch (const std::bad_alloc&) {
    SetShownText(NoMemoryText);
  }
}

void TForm6::ScrollToFirst(const std::string& Address) {
  HWND h = RichEdit1->Handle();
  RichEdit1->SetSelStart(RichEdit1->GetTextLen());
  SendMessageA(h, EM_SCROLLCARET, 0, 0);
  const size_t first = FindAddress(RichEditText(RichEdit1), Address);
  if (first != std::string::npos) {
    RichEdit1->SetSelStart(static_cast<int>(first));
    SendMessageA(h, EM_SCROLLCARET, 0, 0);
  }
}

void TForm6::ShowEntries(const std::string& Address) {
  SearchedAddress = Address;
  corren->Enabled = true;
  int count = 0;
  TShownText entries = EntriesOf(Address, count);
  StatusBar1->Panels(0)->SetText(InstancesText(count, Address));
  if (Visible()) {
    BringToFront();
    if (WindowState() == TWindowState::wsMinimized) SetWindowState(TWindowState::wsNormal);
  } else {
    Show();
  }
  try {
    SetShownText(corren->Checked() ? entries.Text() : WholeFile().Text(), Address);
    if (Visible()) ScrollToFirst(Address);
  } catch (const std::bad_alloc&) {
    SetShownText(NoMemoryText);
  }
  if (Visible()) RichEdit1->SetFocus();
}

void TForm6::CheckBox1Click(TObject*) {
  int count = 0;
  TShownText entries = EntriesOf(SearchedAddress, count);
  StatusBar1->Panels(0)->SetText(InstancesText(count, SearchedAddress));
  try {
    if (corren->Checked()) {
      SetShownText(WholeFile().Text(), SearchedAddress);
      ScrollToFirst(SearchedAddress);
    } else {
      SetShownText(entries.Text(), SearchedAddress);
    }
  } catch (const std::bad_alloc&) {
    SetShownText(NoMemoryText);
  }
  RichEdit1->SetSelStart(0);
  corren->SetChecked(!corren->Checked());
  SetOption(0, corren->Checked());
  StatusBar1->Panels(2)->SetText(corren->Checked() ? "" : F3Hint);
}

void TForm6::showthisClick(TObject*) {
  showthis->SetChecked(!showthis->Checked());
  SetOption(1, showthis->Checked());
}

void TForm6::RichEdit1KeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key != VK_F3) return;
  HWND h = RichEdit1->Handle();
  const std::string text = RichEditText(RichEdit1);
  if (SearchFrom == 0) {
    RichEdit1->SetSelStart(static_cast<int>(text.size()));
    SendMessageA(h, EM_SCROLLCARET, 0, 0);
  }
  // whole occurrences only: "1.2.3.4" is not found in "11.2.3.45"
  const size_t hit = FindAddress(text, SearchedAddress, static_cast<size_t>(SearchFrom));
  if (hit == std::string::npos) {
    RichEdit1->SetSelStart(static_cast<int>(text.size()));
    SearchFrom = 0;   // the next F3 starts over
    return;
  }
  RichEdit1->SetSelStart(static_cast<int>(hit));
  SendMessageA(h, EM_SCROLLCARET, 0, 0);
  SearchFrom = static_cast<int>(hit) + 1;
}

void TForm6::Exportlist1Click(TObject*) {
  Panel1->SetBounds(Width() / 2 - 170, Height() / 2 - 81, Panel1->Width(), Panel1->Height());
  Panel1->Show();
  SetWindowPos(Panel1->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);   // over the text
  Exportlist1->Enabled = false;
}

void TForm6::BitBtn2Click(TObject*) {
  Panel1->Hide();
  Exportlist1->Enabled = true;
}

void TForm6::BitBtn1Click(TObject*) {
  const bool ip = CheckBox2->Checked(), country = CheckBox3->Checked(), city = CheckBox4->Checked(),
             coordinates = CheckBox5->Checked();
  if (!ip && !country && !city && !coordinates) return;
  SaveDialog1->DefaultExt = "txt";
  SaveDialog1->FileName = "Vantrel_output";
  SaveDialog1->Filter = "TEXT file |*.txt";
  if (!SaveDialog1->Execute() || SaveDialog1->FileName.empty()) return;
  Panel1->Hide();
  Exportlist1->Enabled = true;
  if (!MonitorHost) return;
  TStringList out;
  const TStringList& addresses = MonitorHost->AnalyzedAddresses();
  for (int i = 0; i < addresses.Count(); ++i) {
    std::string a = addresses[i];
    a.erase(std::remove(a.begin(), a.end(), ' '), a.end());
    if (a.size() <= 6) continue;
    std::string location;
    MonitorHost->LocateAddress(a, location);
    out.Add(ExportLine(a, location, ip, country, city, coordinates));
  }
  out.SaveToFile(SaveDialog1->FileName);
}
