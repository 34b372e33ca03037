#pragma once

#include "store/connection.h"

#include <QString>

class QWidget;

namespace questionnaire
{

// "The questionnaire is no longer open for editing; the change has not been
// made."
QString notOpenForEditingMessage();

// Tells the user that a change of the questionnaire failed. A survey deleted
// elsewhere and a questionnaire finalised elsewhere are told as such, and
// the latter brings CurrentState in line with the file, so that the surveys
// menu offers what fits a finalised questionnaire; any other failure shows
// `message`. The engine's text goes to standard error, as for every failure.
void reportEditFailure(QWidget* parent, const QString& operation, const store::DbError& error, const QString& message);

} // namespace questionnaire
