// Splits a URL into its parts and builds it again:
// Protocol://Username:Password@Host:Port/Path/Document?Params#Bookmark
// Path starts and ends with "/"; Params keeps its "?" (or starts at "=").
#pragma once
#include <string>

#include "classlib/Classes.h"

class TNetURI : public TObject {
  DECLARE_CLASSINFO(TNetURI)
public:
  explicit TNetURI(const std::string& AURI = {});

  std::string Document, Protocol, Port, Path, Host, Bookmark, Username, Password, Params;

  // The full URL (user, password and bookmark included), which is also kept.
  std::string URI();
  void SetURI(const std::string& Value);   // parses
  // ENetURIException when Protocol or Host is empty.
  std::string BuildURL(bool WithUserPassword = true, bool WithBookmark = true) const;

private:
  std::string FURI;
};
