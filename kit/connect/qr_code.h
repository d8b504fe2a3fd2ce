#pragma once

#include <QBitArray>
#include <QString>

#include <optional>

// A QR code as a square of dark and light modules, for the screens to paint (the authenticator
// set-up shows the otpauth address this way). Painters leave a light margin of `quietZone`
// modules around it.
class KelmarQrCode
{
public:
    static constexpr int quietZone = 4;

    // The code of the text (UTF-8, error correction level M, the smallest version that holds it);
    // none when the text is empty or too long for a QR code.
    static std::optional<KelmarQrCode> encode(const QString &text);

    // Modules per side.
    int size() const { return m_size; }
    // True for a dark module; false outside the square.
    bool dark(int x, int y) const;

private:
    KelmarQrCode(int size, QBitArray modules) : m_size(size), m_modules(std::move(modules)) {}

    int m_size = 0;
    QBitArray m_modules; // row by row
};
