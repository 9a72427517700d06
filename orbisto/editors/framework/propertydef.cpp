/*
 * Splits option strings at "^", keeping empty parts: "a^^b" gives three choices.
 */
#include "orbisto/editors/framework/propertydef.h"

QStringList optionItems(const QString& options)
{
    // Splitting an empty string would give one empty choice instead of none.
    if (options.isEmpty()) return {};
    return options.split(QLatin1Char('^'));
}
