#pragma once
// A save that the bill's own rules refuse before anything is written: the
// window shows the text with its caption and icon, and keeps its bill.
#include <QString>

#include <stdexcept>

class SaveRefused : public std::runtime_error {
public:
    enum class Kind { Information, Warning, Error };

    explicit SaveRefused(const QString& text, const QString& caption = QStringLiteral("提示"),
                         Kind kind = Kind::Information)
        : std::runtime_error(text.toStdString()), text_(text), caption_(caption), kind_(kind) {}

    const QString& text() const { return text_; }
    const QString& caption() const { return caption_; }
    Kind kind() const { return kind_; }

private:
    QString text_;
    QString caption_;
    Kind kind_;
};
