// QR codes of short texts (the server address), so that a phone's camera can open it. Reentrant.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

// The modules of text's QR code (error correction level M), row by row, true = dark; empty when
// the text cannot be encoded. size receives the modules per side.
std::vector<bool> qrModules(const QString& text, int* size);

// The code as a picture: dark modules on white with the standard quiet zone of four modules,
// each module scale x scale pixels. A null image when the text cannot be encoded.
QImage qrCodeImage(const QString& text, int scale);

// The code for a terminal: two module rows per line drawn with half blocks, black on white
// forced by colour codes so that it reads on dark and light terminals alike.
QString qrCodeText(const QString& text);
