#pragma once
// Every entry of the main window, in menu order: the menu item, the handler
// it runs, the operator column that guards it, the window it opens and the
// context flag it sets first; and the tool-bar buttons that run the same
// handlers. The main window builds its menus and tool bar from these tables.
#include <QAnyStringView>

#include <span>

enum class EntryAction {
    Separator,  // a line between the items of a menu
    OpenWindow, // the window class, from the registry
    PassEdit,   // the password window, with the operator's name filled in
    Lock,       // hide the main window behind the lock screen
    Relogin,    // change of operator
    Exit,       // close the main window (close question, exit backup)
    Compress,   // VACUUM the database
    Help,       // the help file, with the desktop
    Navigation, // the navigation panel, not modal
    About,      // the about window
};

struct MainEntry {
    const char16_t* group;       // top-level menu caption
    const char16_t* submenu;     // caption of the sub-menu holding it, or nullptr
    const char16_t* caption;     // nullptr for a separator
    const char* handler;         // also the objectName of its menu item
    const char16_t* permission;  // operator column; nullptr: open to every operator
    const char16_t* windowClass; // window it opens, or nullptr
    EntryAction action;
    bool* contextFlag = nullptr; // set to contextValue just before the window is made
    bool contextValue = false;
    const char16_t* hint = nullptr;
    const char16_t* shortcut = nullptr; // key sequence text
};

struct ToolButtonEntry {
    const char* name; // objectName of the button's action; nullptr for a separator
    const char16_t* caption;
    const char16_t* hint;
    const char* handler; // the entry it runs
};

// Every menu item, in menu order, separators included.
std::span<const MainEntry> MainEntries();
// The tool-bar buttons, left to right, separators included.
std::span<const ToolButtonEntry> ToolBarEntries();
const MainEntry* FindMainEntry(QAnyStringView handler);
