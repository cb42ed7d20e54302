#pragma once
// The one form of a handset's serial number. An operator may type, scan or
// paste it with blanks around it, in lower case, with full-width digits from
// a Chinese input method or with an invisible character copied from a web
// page: every such writing names the same handset, so every serial that
// enters the program is brought to this form before it is looked up,
// compared or written.
//
// A serial holds only what a person can see, type and tell apart. What
// shows nothing is dropped by the form; what shows but could pass for
// another serial (a gap inside, an accent over a letter, letters of two
// alphabets that look alike) is kept by the form, so that the handset it
// names stays found, and refused where a new handset comes in
// (SerialFault).
#include <QString>

// `typed` without the characters that show nothing and take no room
// anywhere (control characters other than blanks, format characters such
// as zero-width spaces and joiners, the byte order mark and the soft
// hyphen, variation selectors and the combining grapheme joiner), in
// Unicode compatibility form (NFKC: full-width letters, digits and spaces
// become their ordinary ones), without blanks of any kind around it (spaces,
// tabs, line breaks, Hangul fillers, the Braille blank), and in upper case;
// worked again until nothing changes, so that the form of a form is that
// form. Empty when nothing visible is left.
QString NormalSerial(const QString& typed);

// Why the serial typed as `typed` cannot name a new handset, in the
// operator's words naming the character and its place in the form: a blank
// inside, a combining mark, a character that cannot be shown (unassigned,
// private use), or letters of scripts mixed as Unicode's highly restrictive
// profile forbids (UTS #39: Latin with Han, Hiragana and Katakana, Bopomofo
// or Hangul is fine; Latin with Cyrillic or Greek is not). Empty when a
// person can tell it apart, or when nothing visible is left.
QString SerialFault(const QString& typed);
