#pragma once
// Operator passwords as stored in `operator.pass`: CAST-128 in 8-bit cipher
// feedback, keyed from the SHA-1 of the key string, written as base64.
#include <QString>

QString EncodePassword(const QString& password, const QString& key);
QString DecodePassword(const QString& stored, const QString& key);
// The typed text, trimmed of blanks and control characters and taken into
// the code page as EncodePassword takes it, against the stored value.
bool PasswordMatches(const QString& typed, const QString& stored, const QString& key);

// The same, with the signed-in key `PasswordKey`.
QString EncodePassword(const QString& password);
QString DecodePassword(const QString& stored);
