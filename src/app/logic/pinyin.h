#pragma once
// Pinyin short codes of names. Every dictionary and the goods catalogue keep the
// initials of a name beside it so operators can find an entry by typing them.
// No state, no database: called on every keystroke in a name box.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

// One character of the result per UTF-16 code unit of text: the pinyin initial of a
// Chinese character, the code unit itself for anything without one.
QString GetPinyinInitials(QStringView text);

// gbk holds one character in code page 936 (one or two bytes). A level-1 GB2312
// character gives its capital initial; anything else goes to RarePinyinInitial.
QChar GbPinyinInitial(const QByteArray& gbk);

// The letter of the rare-character table (level-2 GB2312 and a few others), or
// QChar(0) when ch is not in it.
QChar RarePinyinInitial(QChar ch);

// What a name box puts in its short-code box: empty for a blank name, otherwise
// the initials with a-z upper-cased (every other character kept as it is).
QString pinyinShortCode(QStringView name);
