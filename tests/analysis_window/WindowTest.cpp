// The "Analyzed file" window with a log of 10 MB, in a test program of its
// own: under Wine a rich edit takes its first large text fastest (a later
// one waits on the memory an earlier one freed).
#include <windows.h>
#include <commdlg.h>

#include <richedit.h>

#include <algorithm>
#include <cstdio>

#include "MonitorWindows.h"
#include "OccurrenceColours.h"
#include "viewer/NsMainGlobe.h"
#include "viewer/NsMainSettings.h"

namespace {
std::string OpenPath;
BOOL WINAPI AnswerOpen(LPOPENFILENAMEA O) {
  lstrcpynA(O->lpstrFile, OpenPath.c_str(), static_cast<int>(O->nMaxFile));
  return TRUE;
}
}  // namespace

TEST_F(TableTest, AFileOfTenMegabytesShowsItsFirstMegabyteANoteOfTheRestAndCtrlEndReachesTheNote) {
  GetOpenFileNameProc = AnswerOpen;
  Main->Timer->SetEnabled(false);
  Settings.LogConnections = false;
  Main->TableOptions.SetText("0\n0\n1\n0\n0\n");   // the whole file; the window opens with "Show entries"
  Form6->FormCreate(Form6);
  // A line of 20,000 characters, then a firewall's log: 9.9.9.9 on every
  // other line (with a tab, braces, a backslash and an accented letter,
  // which rich text writes otherwise), a private address on 1 line in 4, so
  // that besides it only 5.6.7.8 is analysed (in the first line, a line of
  // 1.1 MB near the end and the last line). The lines shown fill 1 MB to
  // the character: the last one is cut short.
  std::string text = "first from 5.6.7.8\r\n";
  std::string longLine = "long";
  while (longLine.size() < 20000) longLine += "/index-html?id=abcde&b=x";   // pieces of 4,096 exactly
  text += longLine + "\r\n";
  size_t shownSize = text.size() - 2 + 2 * ((longLine.size() - 1) / ShownLineLimit);   // a line break as CR LF
  int shownLines = 2;
  char line[128];
  for (int i = 0; text.size() < (10u << 20); ++i) {
    std::string l(line, i % 2 == 0 ? std::snprintf(line, sizeof line, "2026-12-09 10:%02d:%02d query {9.9.9.9}:%d\t\\ caf\xE9",
                                                   i / 60 % 60, i % 60, i % 65536)
                        : i % 4 == 1 ? std::snprintf(line, sizeof line, "2026-12-09 10:%02d:%02d accept 192.168.%d.%d:%d",
                                                     i / 60 % 60, i % 60, i / 200 % 256, i % 251, i % 65536)
                                     : std::snprintf(line, sizeof line, "2026-12-09 10:%02d:%02d worker %d finished job %d",
                                                     i / 60 % 60, i % 60, i % 7, i));
    if (shownSize < (1u << 20)) {
      ASSERT_NE(shownSize + 1, 1u << 20);
      l.resize(std::min(l.size(), (1u << 20) - shownSize - 2));
      shownSize += 2 + l.size();
      ++shownLines;
    }
    text += l + "\r\n";
  }
  text += "huge from 5.6.7.8 " + std::string(1100000, 'z') + "\r\n";
  text += "last from 5.6.7.8\r\n";
  OpenPath = Dir + "\\big.log";
  WriteTextFile(OpenPath, text);
  Main->EnterIP1Click(Main->EnterIP1);
  ASSERT_EQ(Lines(Main->AnalyzedIPs), (std::vector<std::string>{GlobeState.HomeIP, "5.6.7.8", "9.9.9.9"}));

  auto* entry = new TMenuItem(Main);
  entry->Caption = "5.6.7.8";
  const double asked = TTableForm::Now();
  Main->showentryClick(entry);
  UpdateWindow(Form6->Handle());
  // in seconds: about 2 in the 32-bit build, where wrapping the text again
  // as a scroll bar comes takes 20 s and more a bar
  EXPECT_LT(TTableForm::Now() - asked, 12.0);
  ASSERT_TRUE(Form6->Visible());
  EXPECT_EQ(Form6->StatusBar1->Panels(0)->Text(), " 3 instances of 5.6.7.8 found.");   // the whole file
  // The note, then the first lines whole, the long one in pieces of 4,096.
  const std::string shown = RichEditText(Form6->RichEdit1);   // a line break is one CR
  const size_t bodyAt = shown.find('\r') + 1;
  const std::string body = shown.substr(bodyAt);
  EXPECT_EQ(body.size() + static_cast<size_t>(std::count(body.begin(), body.end(), '\r')), 1u << 20);
  std::string file = text, bodyChars = body;
  file.erase(std::remove_if(file.begin(), file.end(), [](char C) { return C == '\r' || C == '\n'; }), file.end());
  bodyChars.erase(std::remove(bodyChars.begin(), bodyChars.end(), '\r'), bodyChars.end());
  EXPECT_EQ(file.compare(0, bodyChars.size(), bodyChars), 0);
  size_t longest = 0;
  for (size_t at = 0; at < body.size();) {
    const size_t end = std::min(body.find('\r', at), body.size());
    longest = std::max(longest, end - at);
    at = end + 1;
  }
  EXPECT_EQ(longest, ShownLineLimit);
  EXPECT_EQ(shown.substr(0, bodyAt), "[The last " + IntToStr(Main->AnalyzedLines.Count() - shownLines) +
                                         " lines (9.7 MB) are not shown: the window shows at most the first 1 MB "
                                         "or 32768 lines.]\r");

  // F3 finds the first address, then none shown (the caret at the end)
  SetForegroundWindow(Form6->Handle());
  ASSERT_TRUE(PumpUntil([] { return GetForegroundWindow() == Form6->Handle(); }));
  Form6->RichEdit1->SetFocus();
  Form6->RichEdit1->SetSelStart(0);
  std::vector<int> carets;
  const int first = static_cast<int>(bodyAt) + 11;
  for (int i = 0; i < 2; ++i) {
    PressKey(VK_F3);
    PumpUntil([&] { return Form6->RichEdit1->SelStart() != (i == 0 ? 0 : first); }, 2000);
    carets.push_back(Form6->RichEdit1->SelStart());
  }
  EXPECT_EQ(carets, (std::vector<int>{first, static_cast<int>(shown.size())}));
  // Ctrl+End from the start: the note in view at the bottom
  Form6->RichEdit1->SetSelStart(0);
  SendMessageA(Form6->RichEdit1->Handle(), EM_SCROLLCARET, 0, 0);
  PressKeys({VK_CONTROL, VK_END});
  const int lastLine = static_cast<int>(std::count(shown.begin(), shown.end(), '\r'));
  EXPECT_TRUE(PumpUntil([&] { return SendMessageA(Form6->RichEdit1->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0) > lastLine - 40; }));
  EXPECT_EQ(Form6->RichEdit1->SelStart(), static_cast<int>(shown.size()));
  UpdateWindow(Form6->Handle());
  RECT window;
  GetWindowRect(Form6->Handle(), &window);
  SaveBmp(CaptureScreen(window), "last_line.bmp");

  // Only the lines of 5.6.7.8: the one of 1.1 MB in part, then nothing
  Form6->corren->Click();
  const std::string entries = RichEditText(Form6->RichEdit1);
  EXPECT_EQ(entries.substr(0, entries.find('\r') + 1),
            "[The last 2 lines (0.1 MB) are not shown: the window shows at most the first 1 MB or 32768 lines.]\r");
  EXPECT_EQ(entries.substr(entries.find('\r') + 1, 50), " first from 5.6.7.8\r huge from 5.6.7.8 zzzzzzzzzzz");
  EXPECT_EQ(entries.substr(entries.size() - 5), "zzzzz");
  EXPECT_EQ(OccurrenceColours(Form6->RichEdit1, "5.6.7.8"), "");

  // With the 32-bit address space nearly taken, fewer lines, and why
  if constexpr (sizeof(void*) == 4) {
    std::vector<void*> held;   // all of it, then given back: the rest of the program's share and 32 MB
    for (const size_t size : {4u << 20, 1u << 20})
      while (void* p = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) held.push_back(p);
    for (size_t freed = 0; freed < RichEditReserve + (32u << 20); freed += 4u << 20) {
      VirtualFree(held.front(), 0, MEM_RELEASE);
      held.erase(held.begin());
    }
    Main->showentryClick(entry);
    for (void* p : held) VirtualFree(p, 0, MEM_RELEASE);
    const std::string tight = RichEditText(Form6->RichEdit1);
    const size_t tightBody = tight.find('\r') + 1;
    EXPECT_GT(tight.size() - tightBody, 1000u);
    EXPECT_LT(tight.size() - tightBody, 500000u);
    EXPECT_NE(tight.find(" not shown: too little memory is left to show them.]\r"), std::string::npos)
        << tight.substr(0, tightBody);
  }

  // "Show entries" of the busy address, its lines only (as chosen above),
  // then the whole file again: each within seconds (colouring a hit at a
  // time, the 32-bit build took a minute and more), every occurrence red.
  auto* busy = new TMenuItem(Main);
  busy->Caption = "9.9.9.9";
  double start = TTableForm::Now();
  Main->showentryClick(busy);
  UpdateWindow(Form6->Handle());
  EXPECT_LT(TTableForm::Now() - start, 30.0);
  EXPECT_EQ(OccurrenceColours(Form6->RichEdit1, "9.9.9.9"), "");
  start = TTableForm::Now();
  Form6->corren->Click();
  UpdateWindow(Form6->Handle());
  EXPECT_LT(TTableForm::Now() - start, 30.0);
  EXPECT_EQ(RichEditText(Form6->RichEdit1), shown);
  EXPECT_EQ(OccurrenceColours(Form6->RichEdit1, "9.9.9.9"), "");
  // Maximised as quick (wrapped again, the text took minutes), showing the
  // same: the text filling the window, the first line in view, scrolled as
  // far right, the caret, the focus, the colours, the export choices over
  // it.
  HWND edit = Form6->RichEdit1->Handle();
  SendMessageA(edit, EM_LINESCROLL, 0, 3000);
  const LRESULT top = SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
  const int caret = static_cast<int>(SendMessageA(edit, EM_LINEINDEX, top + 4, 0)) + 20;
  Form6->RichEdit1->SetSelStart(caret);
  Form6->RichEdit1->SetFocus();
  for (int i = 0; i < 3; ++i) SendMessageA(edit, WM_HSCROLL, SB_LINERIGHT, 0);
  POINT scrolled{};
  SendMessageA(edit, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scrolled));
  ASSERT_GT(scrolled.x, 0);
  Form6->Exportlist1->Click();
  start = TTableForm::Now();
  Form6->SetWindowState(TWindowState::wsMaximized);
  UpdateWindow(Form6->Handle());
  EXPECT_LT(TTableForm::Now() - start, 30.0);
  edit = Form6->RichEdit1->Handle();
  RECT client, area;
  GetClientRect(Form6->Handle(), &client);
  GetWindowRect(edit, &area);
  EXPECT_EQ(area.right - area.left, client.right);
  EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), top);
  POINT now{};
  SendMessageA(edit, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&now));
  EXPECT_EQ(now.x, scrolled.x);
  EXPECT_EQ(Form6->RichEdit1->SelStart(), caret);
  EXPECT_TRUE(Form6->RichEdit1->Focused());
  const HWND atPanel = WindowFromPoint(ClientToScreenPoint(Form6->Panel1->Handle(), 170, 150));
  EXPECT_TRUE(atPanel == Form6->Panel1->Handle() || IsChild(Form6->Panel1->Handle(), atPanel));
  Form6->BitBtn2->Click();
  UpdateWindow(Form6->Handle());
  const TCapture maximised = CaptureClient(edit);
  SaveBmp(maximised, "busy_maximised.bmp");
  EXPECT_GT(maximised.Count(0xFF0000), 100);   // red text on screen
  EXPECT_EQ(RichEditText(Form6->RichEdit1), shown);
  EXPECT_EQ(OccurrenceColours(Form6->RichEdit1, "9.9.9.9"), "");

  // Minimised and restored as quick (the text was wrapped again twice).
  start = TTableForm::Now();
  Form6->SetWindowState(TWindowState::wsMinimized);
  Form6->SetWindowState(TWindowState::wsNormal);
  UpdateWindow(Form6->Handle());
  EXPECT_LT(TTableForm::Now() - start, 30.0);
  EXPECT_EQ(RichEditText(Form6->RichEdit1), shown);

  // A file whose last line is empty keeps it with the colours.
  OpenPath = Dir + "\\blank.log";
  WriteTextFile(OpenPath, "from 9.9.9.9\r\n\r\n");
  Main->EnterIP1Click(Main->EnterIP1);
  Main->showentryClick(busy);
  EXPECT_EQ(RichEditText(Form6->RichEdit1), "from 9.9.9.9\r");
  EXPECT_EQ(OccurrenceColours(Form6->RichEdit1, "9.9.9.9"), "");
}
