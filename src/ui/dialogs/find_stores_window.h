#pragma once

// Find Mail Stores: what finding turned up on a disk from an old computer (its stores with
// their owners, the loose folder files, the stores its registry names that are not on it),
// one row each. The window that opens it hands it what a double-click opens and what
// Rescue All runs; this window only shows and asks.

#include <functional>
#include <string>

#include <QDialog>

#include "discovery/find_stores.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace dorvane::ui {

class UserInteraction;
struct StoreExportChoices;
class ExportStoreDialog;

class FindStoresWindow : public QDialog {
    Q_OBJECT
  public:
    // A store's catalogue or a loose folder file, to be opened as Open DBX File opens it.
    using OpenHandler = std::function<void(const std::string& path)>;
    // Everything found, into the place and format chosen, once the choices dialog closed
    // on its button.
    using RescueHandler =
        std::function<void(const discovery::FindResult& found, const StoreExportChoices&)>;

    // The columns of the list, in order.
    enum Column { Kind, User, IdentityId, IdentityName, Messages, Warnings, Path, Columns };

    FindStoresWindow(QWidget* parent, UserInteraction& interaction, const std::string& directory,
                     discovery::FindResult found, OpenHandler onOpen, RescueHandler onRescue);

    const discovery::FindResult& Found() const { return found_; }

    QLabel* SummaryLabel;
    QTreeWidget* StoreList;
    QPushButton* RescueButton;
    QPushButton* CloseButton;

    // A store's or a loose file's row opens it; a missing store's says where it was.
    void OpenRow(QTreeWidgetItem* row);
    // Asks for the output directory and the export choices in the Export Store dialog,
    // then hands everything found to the rescue.
    void RescueClick();
    // The choices dialog of Rescue All, once it has been opened.
    ExportStoreDialog* RescueChoices() const { return choices_; }

  private:
    UserInteraction& interaction_;
    discovery::FindResult found_;
    OpenHandler onOpen_;
    RescueHandler onRescue_;
    ExportStoreDialog* choices_ = nullptr;
};

// The line above the list: what was found under directory, and the first warning of the
// walk (an unreadable directory, a damaged file), so that none goes unnoticed.
std::string FindSummary(const std::string& directory, const discovery::FindResult& found);

}  // namespace dorvane::ui
