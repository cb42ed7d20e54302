#pragma once
// Text in the GBK code page (936): what a Chinese desktop calls its "ANSI"
// code page. Password bytes and pinyin lookups are defined on it.
#include <QByteArray>
#include <QString>

// Characters GBK cannot hold become '?'.
QByteArray toGbk(QStringView text);
// Bytes that are not valid GBK become U+FFFD.
QString fromGbk(const QByteArray& bytes);
// Bytes in a Windows code page (936, 1252, 950, ... as older files name
// theirs); one this system cannot convert is taken for GBK.
QString FromCodePage(const QByteArray& bytes, int codePage);
