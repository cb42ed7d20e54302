#pragma once
// What a value bound to a statement is written as, the same on either
// engine: money goes as the REAL it is kept as, refused past what one keeps
// exactly.
#include "kit/db/currency.h"

#include <QVariant>

enum class ParamKind { Null, Integer, Real, Money, Blob, Text };

inline ParamKind KindOfParam(const QVariant& v) {
    if (v.isNull())
        return ParamKind::Null;
    if (v.metaType() == QMetaType::fromType<Currency>())
        return ParamKind::Money;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ParamKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ParamKind::Real;
    case QMetaType::QByteArray:
        return ParamKind::Blob;
    default:
        return ParamKind::Text;
    }
}
