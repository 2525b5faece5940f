// Handing a picture to the player outside the game (the share of a screenshot).
//
// A phone would open its share sheet; this engine runs on desktops, where sharing keeps a copy in
// the player's pictures folder, for the player to send on however they like. The folder is
//   1. the one set with setPicturesFolder (tests, a host with its own idea), created when missing;
//   2. $XDG_PICTURES_DIR when set to an absolute path;
//   3. XDG_PICTURES_DIR in $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config/user-dirs.dirs), with
//      "$HOME" expanded;
//   4. the home folder ($HOME),
// skipping an entry whose folder does not exist (XDG's rule: a missing pictures folder means home).
// Without any, sharing is not available and the game offers no share button. The browser build
// installs a handler that offers the picture as a download instead (engine/app/Web.h); `where` is
// then the file name the browser saves it under. Main thread.
#pragma once
#include <functional>
#include <string>

namespace eng::share {

// The folder a share copies into; empty when there is none.
std::string picturesFolder();
// A picture can be handed over here.
bool available();
// Hands the picture file at `path` over: copies it into the pictures folder under its own file name
// (atomically; an existing file of that name is replaced). True on success with `where` set to the
// copy's path; false with `error` set (and logged) otherwise.
bool sharePicture(const std::string& path, std::string* where = nullptr, std::string* error = nullptr);

// Overrides the pictures folder; an empty path goes back to the search above.
void setPicturesFolder(std::string folder);

// Replaces the hand-over (a platform with a share sheet, tests); an empty function restores the
// desktop copy. `available` then answers whether a hand-over exists at all.
using Handler = std::function<bool(const std::string& path, std::string* where, std::string* error)>;
void setHandler(Handler handler);

}  // namespace eng::share
