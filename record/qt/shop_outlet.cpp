#include "record/qt/shop_outlet.h"

#include <QString>
#include <QWidget>
#include <string>
#include <utility>

#include "record/qt/receipt_output.h"
#include "record/qt/shop_dialog.h"
#include "runtime/platform/platform.h"
#include "settings/shop_details.h"

namespace zeko::record::qt {

namespace {

QString PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return QString::fromUtf8(reinterpret_cast<const char*>(text.data()),
                           static_cast<qsizetype>(text.size()));
}

std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

}  // namespace

std::filesystem::path ReceiptPdfName(const Receipt& receipt) {
  const std::string name = std::string(receipt.returnOf ? kReturnTitle : kReceiptTitle) + "-" +
                           ReceiptNumberText(receipt.number) +
                           (receipt.reprint ? "-" + std::string(kReprintWord) : "") + ".pdf";
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

ShopReceiptOutlet::ShopReceiptOutlet(std::filesystem::path shopFile, std::filesystem::path receipts,
                                     std::chrono::milliseconds bound)
    : shopFile_(std::move(shopFile)), receipts_(std::move(receipts)), bound_(bound) {}

ShopReceiptOutlet::~ShopReceiptOutlet() = default;

void ShopReceiptOutlet::give(Receipt receipt, QWidget* parent, Done done) {
  using State = Outcome::State;
  const ShopLoad load = LoadShopDetails(shopFile_);
  // A missing file is a shop not set up yet: its defaults (a PDF) still give a receipt.
  if (load.error != 0 && load.error != 53) {
    done({State::Failed, ShopFileMessage(load.error, false), false});
    return;
  }
  // A value the file holds but that was not taken (a registration number of the wrong form,
  // junk bytes, an output or port that does not exist) would print a receipt that is not what
  // it claims, or send it elsewhere: nothing goes out until the file is mended.
  if (!load.problems.empty()) {
    std::string text =
        "お店の情報 (" + Utf8(shopFile_.filename()) +
        ") に誤りがあるため、領収書を出しませんでした。お店の情報(S) で直してください。";
    for (std::size_t i = 0; i < load.problems.size() && i < 3; ++i) {
      text += " " + load.problems[i];
    }
    if (load.problems.size() > 3)
      text += " ほか " + std::to_string(load.problems.size() - 3) + " 件";
    done({State::Failed, text, false});
    return;
  }
  const ShopDetails& shop = load.details;
  receipt.shop = ToReceiptShop(shop);
  switch (shop.output) {
    case ReceiptOutput::Pdf: {
      const platform::Status made = platform::MakeFolder(receipts_);
      if (made != platform::Status::Ok) {
        done({State::Failed, "領収書のフォルダ " + Utf8(receipts_) + " を作れません。", false});
        return;
      }
      const std::filesystem::path path = receipts_ / ReceiptPdfName(receipt);
      const std::string failed = WriteReceiptPdf(receipt, shop.paper, PathText(path));
      if (failed.empty()) {
        done({State::Given, Utf8(path), false});
      } else {
        done({State::Failed, failed, false});
      }
      return;
    }
    case ReceiptOutput::SystemPrinter:
      switch (PrintReceiptWithDialog(receipt, shop.paper, parent)) {
        case PrintOutcome::Printed:
          done({State::Given, "", false});
          return;
        case PrintOutcome::Cancelled:
          done({State::Cancelled, "", false});
          return;
        case PrintOutcome::Failed:
          done({State::Failed, "プリンターに印刷できませんでした。", false});
          return;
      }
      return;
    case ReceiptOutput::EscPosNetwork:
    case ReceiptOutput::EscPosDevice:
      break;
  }
  if (busy()) {
    done({State::Failed, "前の領収書を送っています。", false});
    return;
  }
  jobDone_ = std::move(done);
  // The job keeps the receipt and its bytes: a retry sends the same number again.
  job_ = std::make_unique<ReceiptPrintJob>(
      std::move(receipt), shop,
      [this](const platform::SendResult& result) {
        if (!jobDone_) return;
        if (result.status == platform::SendStatus::Ok) {
          jobDone_({State::Given, "", false});
        } else {
          jobDone_({State::Failed, result.reason, true});
        }
      },
      bound_);
  job_->send();
}

bool ShopReceiptOutlet::retry() {
  if (!job_ || job_->printed() || job_->sending()) return false;
  return job_->send();
}

bool ShopReceiptOutlet::busy() const {
  return job_ && job_->sending();
}

void ShopReceiptOutlet::editShop(QWidget* parent) {
  auto* dialog = new ShopDialog(shopFile_, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Modal to the record window alone: the register keeps taking sales while it is open.
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
}

}  // namespace zeko::record::qt
