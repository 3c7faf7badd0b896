/*
 * Reads a folder of XML label templates into one flat list of label stocks. Paper sizes are read
 * first, because templates refer to them by id; then each template file is read in sorted order,
 * and parts that only name another part are set aside. These are resolved last, when the stocks of
 * all files are known, by copying the named stock's cells. An unreadable folder or file, or a bad
 * paper size, ends the reading with an error, while a bad value in a template with its own cells
 * costs only that template.
 */
#include "label_templates.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace tarvin::render {
namespace {

constexpr const char* kSystemFolder = "/usr/share/libglabels-3.0/templates";
// Nothing is fetched over the network, and libxml2 prints no messages of its own; parse() takes
// the error from xmlGetLastError instead.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Frees the whole tree, so a node is valid only as long as its Document lives; what is kept from
// it is copied out first.
struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

// The type is checked first because the children of an element include the text nodes between its
// tags.
bool named(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE &&
         xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Keeps a missing attribute (nullopt) apart from one that is present but empty. xmlGetProp hands
// over a copy, which is freed here.
std::optional<std::string> attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return std::nullopt;
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

// Reads a file's elements, collecting the first problem met with where it was met.
class ElementReader {
 public:
  explicit ElementReader(std::string file) : file_(std::move(file)) {}

  // A missing attribute is recorded and read as an empty text, so callers can read on through an
  // element and check problem() once at the end.
  std::string text(const xmlNode* node, const char* name) {
    auto value = attribute(node, name);
    if (!value) fail(node, std::string("no ") + name + " in <" + nodeName(node) + ">");
    return value.value_or("");
  }

  // An unreadable length comes back as 0, which means nothing until problem() has been found
  // empty.
  double length(const xmlNode* node, const char* name) {
    const std::string value = text(node, name);
    const auto points = pointsOf(value);
    if (!points && problem_.empty())
      fail(node, std::string(name) + " '" + value + "' is not a length");
    return points.value_or(0);
  }

  // A length that may be left out, as a step of a single row or column is.
  double optionalLength(const xmlNode* node, const char* name) {
    return attribute(node, name) ? length(node, name) : 0;
  }

  // Uses the parser for lengths and reports a number with a fraction: 2.5 differs from its
  // truncation 2, though 2 is still returned.
  int count(const xmlNode* node, const char* name) {
    const std::string value = text(node, name);
    const auto number = pointsOf(value);
    if ((!number || *number != static_cast<int>(*number) || *number > 10000) && problem_.empty())
      fail(node, std::string(name) + " '" + value + "' is not a count");
    return number ? static_cast<int>(*number) : 0;
  }

  void fail(const xmlNode* node, const std::string& what) {
    // Later problems are dropped, as they often follow from the first. The form is file:line:
    // what.
    if (problem_.empty()) problem_ = file_ + ":" + std::to_string(xmlGetLineNo(node)) + ": " + what;
  }
  const std::string& problem() const { return problem_; }
  void clear() { problem_.clear(); }

 private:
  static std::string nodeName(const xmlNode* node) {
    return reinterpret_cast<const char*>(node->name);
  }

  std::string file_;
  std::string problem_;
};

Document parse(const std::string& path, std::string& error) {
  // Without this, a failure that sets no error of its own would be reported with the message of an
  // earlier one.
  xmlResetLastError();
  Document document(xmlReadFile(path.c_str(), nullptr, kParseOptions));
  // A document without a root element counts as unreadable, so callers use the root without a null
  // check.
  if (document == nullptr || xmlDocGetRootElement(document.get()) == nullptr) {
    const xmlError* problem = xmlGetLastError();
    error = "cannot read label templates: " + path;
    if (problem != nullptr && problem->message != nullptr) {
      std::string message = problem->message;
      // libxml2 ends its messages with a newline, which would break up the one-line error.
      while (!message.empty() && message.back() == '\n')
        message.pop_back();
      // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on ":" + std::string&&.
      error.append(":").append(std::to_string(problem->line)).append(": ").append(message);
    }
    return nullptr;
  }
  return document;
}

using PaperSizes = std::map<std::string, std::pair<double, double>>;

// Stricter than for templates: one bad size fails the whole file, as does a file without sizes. A
// repeated id takes the later size.
bool readPaperSizes(const std::string& path, PaperSizes& sizes, std::string& error) {
  const Document document = parse(path, error);
  if (!document) return false;
  ElementReader reader(path);
  for (const xmlNode* node = xmlDocGetRootElement(document.get())->children; node != nullptr;
       node = node->next) {
    if (!named(node, "Paper-size")) continue;
    const std::string id = reader.text(node, "id");
    const double width = reader.length(node, "width");
    const double height = reader.length(node, "height");
    sizes[id] = {width, height};
  }
  error = reader.problem();
  if (error.empty() && sizes.empty()) error = path + ": no paper sizes";
  if (!error.empty()) error = "cannot read label templates: " + error;
  return error.empty();
}

// The cells of a <Label-rectangle>, into `stock`.
void readRectangle(const xmlNode* rectangle, ElementReader& reader, LabelStock& stock) {
  stock.cellWidth = reader.length(rectangle, "width");
  stock.cellHeight = reader.length(rectangle, "height");
  // Each Layout adds one grid of cells, so a stock can have several; a repeated Markup-margin
  // replaces the one before.
  for (const xmlNode* node = rectangle->children; node != nullptr; node = node->next) {
    if (named(node, "Markup-margin")) {
      stock.markupMargin = reader.length(node, "size");
    } else if (named(node, "Layout")) {
      stock.layouts.push_back({.across = reader.count(node, "nx"),
                               .down = reader.count(node, "ny"),
                               .left = reader.length(node, "x0"),
                               .top = reader.length(node, "y0"),
                               .stepAcross = reader.optionalLength(node, "dx"),
                               .stepDown = reader.optionalLength(node, "dy")});
    }
  }
}

// Kept until all files are read, since the part named may come later or in another file.
struct Equivalent {
  LabelStock stock;  // brand, part and description; the rest comes from the stock named
  std::string of;    // brand and part
};

// A template with a value that is not what it should be is left out, and the others stay.
void readTemplates(const xmlNode* root, const PaperSizes& papers, ElementReader& reader,
                   std::vector<LabelStock>& stocks, std::vector<Equivalent>& equivalents) {
  for (const xmlNode* node = root->children; node != nullptr; node = node->next) {
    if (!named(node, "Template")) continue;
    // The reader serves the whole file, so a problem left from the template before would drop this
    // one too.
    reader.clear();
    LabelStock stock;
    stock.brand = reader.text(node, "brand");
    stock.part = reader.text(node, "part");
    stock.description =
        attribute(node, "_description").value_or(attribute(node, "description").value_or(""));
    if (const auto equiv = attribute(node, "equiv")) {
      // Built before stock is moved from, and in the form of stockName, by which it is looked up:
      // brand "A" and equiv "12" give "A 12".
      std::string of = stock.brand + " " + *equiv;
      equivalents.push_back({std::move(stock), std::move(of)});
      continue;
    }
    stock.paper = reader.text(node, "size");
    // This size carries its own width and height in the template; other names must be among the
    // paper sizes.
    if (stock.paper == "Other") {
      stock.paperWidth = reader.length(node, "width");
      stock.paperHeight = reader.length(node, "height");
    } else if (const auto paper = papers.find(stock.paper); paper != papers.end()) {
      std::tie(stock.paperWidth, stock.paperHeight) = paper->second;
    } else if (reader.problem().empty()) {
      reader.fail(node, "unknown paper size '" + stock.paper + "'");
    }
    // Held back until the template proves usable, so that a dropped template leaves no aliases
    // behind.
    std::vector<LabelStock> aliases;
    bool rectangular = false;
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
      if (named(child, "Label-rectangle") && !rectangular) {
        readRectangle(child, reader, stock);
        rectangular = true;
      } else if (named(child, "Alias")) {
        LabelStock alias;
        alias.brand = reader.text(child, "brand");
        alias.part = reader.text(child, "part");
        aliases.push_back(std::move(alias));
      }
    }
    // Templates without a rectangle, such as round labels, are passed over without an error.
    if (!rectangular || !reader.problem().empty()) continue;
    for (LabelStock& alias : aliases) {
      // An alias that repeats the template's own name would list the same stock twice.
      if (alias.brand == stock.brand && alias.part == stock.part) continue;
      alias.description = stock.description;
      equivalents.push_back({std::move(alias), stockName(stock)});
    }
    // Moved only now, because the aliases above still needed its name and description.
    stocks.push_back(std::move(stock));
  }
}

}  // namespace

std::string templatesFolder() {
  const char* folder = std::getenv("TARVIN_TEMPLATES");
  // A variable set to nothing counts as unset.
  return folder != nullptr && *folder != '\0' ? folder : kSystemFolder;
}

bool readLabelStocks(const std::string& folder, std::vector<LabelStock>& stocks,
                     std::string& error) {
  // Earlier contents are dropped even when reading fails, and after a failure the list may hold
  // stocks from the files read before it.
  stocks.clear();
  std::error_code problem;
  std::vector<std::string> files;
  // The error_code forms report through problem instead of throwing; an error ends the loop and is
  // handled after it.
  for (std::filesystem::directory_iterator entry(folder, problem), end; !problem && entry != end;
       entry.increment(problem)) {
    const std::string name = entry->path().filename();
    // paper-sizes.xml does not end this way, so it is not taken for a template file.
    if (name.ends_with("-templates.xml")) files.push_back(entry->path());
  }
  if (problem) {
    error = "cannot read label templates in " + folder + ": " + problem.message();
    return false;
  }
  if (files.empty()) {
    error = "no label templates in " + folder + " (files named *-templates.xml)";
    return false;
  }
  // Directory order is unspecified; sorting keeps the list the same from run to run and settles
  // which of two equal names comes first.
  std::sort(files.begin(), files.end());
  PaperSizes papers;
  if (!readPaperSizes(folder + "/paper-sizes.xml", papers, error)) return false;

  std::vector<Equivalent> equivalents;
  for (const std::string& file : files) {
    const Document document = parse(file, error);
    if (!document) return false;
    ElementReader reader(file);
    readTemplates(xmlDocGetRootElement(document.get()), papers, reader, stocks, equivalents);
  }
  // An equivalent part takes the cells of the part it names, in the same brand.
  std::map<std::string, size_t> byName;
  // emplace keeps the first stock of a name. Positions are stored rather than pointers, because
  // the loop below appends to stocks and may move its elements.
  for (size_t i = 0; i < stocks.size(); ++i)
    byName.emplace(stockName(stocks[i]), i);
  for (Equivalent& equivalent : equivalents) {
    const auto original = byName.find(equivalent.of);
    if (original == byName.end()) continue;  // the same as a round or CD label
    // A copy, so the original keeps its own names. Its description stays when the equivalent part
    // has none.
    LabelStock stock = stocks[original->second];
    stock.brand = std::move(equivalent.stock.brand);
    stock.part = std::move(equivalent.stock.part);
    if (!equivalent.stock.description.empty())
      stock.description = std::move(equivalent.stock.description);
    stocks.push_back(std::move(stock));
  }
  return true;
}

}  // namespace tarvin::render
