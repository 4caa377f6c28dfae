// One interaction (smart object): the movies of the Interactions Library
// that make it up, its data, the file that holds the data when it is long,
// its flags and slide references. The data reaches the movie in its
// variable "testdata" and is kept in the control's movie address:
//   <library folder><play movie>?testdata=<data, URL-encoded>
// "testdata" is the last parameter and runs to the end of the address.
// Data of more than 4096 characters goes into a data file in the xoassets
// folder, and the address carries a reference to it instead:
//   <XML><xo-data-ref filename="xodata_003.xml" /></XML>
// A reference names a bare file name inside the xoassets folder; any other
// name is refused and reads as empty data.
#pragma once

#include <string>

class CShockwaveFlash;
namespace tinyxml2 {
class XMLElement;
}

class SmartObjectInfo {
public:
  virtual ~SmartObjectInfo() = default;

  std::u16string movie;           // library-relative, or a full path outside it
  std::u16string thumbnailMovie;  // library-relative
  std::u16string configMovie;     // empty: the movie
  std::u16string playMovie;       // empty: the movie
  std::u16string pictureFile;     // library-relative
  std::u16string data;
  std::u16string dataFileName;   // in the xoassets folder; empty while inline
  std::u16string dataReference;  // the xo-data-ref text naming it
  std::u16string smartObjectsFolder;  // <InstallPath>/SmartObjects, or empty
  std::u16string selectedLibraryFolder;
  std::u16string assetsFolder;
  std::u16string xoAssetsFolder;
  std::u16string type;
  int32_t visitReporting = 0;
  int32_t canBeRequired = 0;
  int32_t canBeScored = 0;
  int32_t required = 0;
  int32_t scored = 0;
  int32_t editing = 0;
  int32_t autoAdvance = 0;
  float advanceSeconds = 10.0f;
  int32_t slideIndex = -1;  // also numbers the data file
  int32_t passSlide = -1;
  int32_t failSlide = -1;
  int32_t interactionCount = 0;

  // Longest data kept in the movie address itself.
  static constexpr size_t kMaxInlineData = 4096;

  const std::u16string& GetMovieFile() const { return movie; }
  const std::u16string& GetPictureFile() const { return pictureFile; }
  // <smart-objects folder>/Interactions Library/, or empty.
  std::u16string GetLibraryFolder() const;
  const std::u16string& GetConfigMovie() const { return configMovie.empty() ? movie : configMovie; }
  const std::u16string& GetPlayMovie() const { return playMovie.empty() ? movie : playMovie; }
  std::u16string GetPicturePath() const;
  // The path (the movie when empty) with "\" made "/", without the library
  // folder in front when it holds it.
  std::u16string MakeLibraryRelative(const std::u16string& path) const;
  void SetThumbnailMovie(const std::u16string& path) { thumbnailMovie = MakeLibraryRelative(path); }
  void SetConfigMovie(const std::u16string& path) { configMovie = MakeLibraryRelative(path); }
  void SetPlayMovie(const std::u16string& path) { playMovie = MakeLibraryRelative(path); }
  void SetPictureFile(const std::u16string& path);
  void SetData(const std::u16string& text, bool encode);
  std::u16string GetData(bool encode) const;
  std::u16string GetDataReference(bool encode) const;

  // Fills movie and data from a movie address ("file:///" in any case is
  // dropped from its start); the caller then runs LoadDataFile.
  void ParseMovieUrl(const std::u16string& url);
  // Replaces a data reference by the text of the file it names.
  void LoadDataFile();
  // Writes the data into its data file (named once per record) and makes
  // the reference. Failures are not reported: the reference is made anyway.
  void SaveDataFile();
  // The address for the shape: inline data, or the reference to a data
  // file written now.
  std::u16string GetMovieUrl();
  std::u16string BuildInlineMovieUrl() const;
  std::u16string BuildReferenceMovieUrl() const;

  // The movie's side. Calls of a player that fails are dropped.
  void PushVariables(CShockwaveFlash& control) const;
  void PushData(CShockwaveFlash& control, bool prepare) const;
  void ShowPlayMovie(CShockwaveFlash& control) const;
  void ShowConfigMovie(CShockwaveFlash& control) const;
  void ReadData(CShockwaveFlash& control);
  void ReadVariables(CShockwaveFlash& control);
};

// The path of a "file:///" address (any case), with its leading "/";
// other texts unchanged.
std::u16string StripFilePrefix(const std::u16string& url);
// Path + "?testdata=" + value; the path alone when value is empty.
std::u16string AppendTestDataParam(const std::u16string& path, const std::u16string& encodedValue);

// The whole file in the active code page, "\r\n" read as "\n"; empty when
// it cannot be opened.
std::u16string ReadTextFile(const std::u16string& path);
// An element with a child "xo-data-ref" whose "filename" is not empty: 1,
// with the name and the text of that file in the folder. A name that is
// not a bare file name gives 1 with both outputs empty. Otherwise 0.
int ReadXoDataRef(const std::u16string& folder, const tinyxml2::XMLElement* element,
                  std::u16string& fileName, std::u16string& text);
// When data (URL-decoded first with decode) is a reference document, file
// name and data take the name and the file's text: true. Otherwise false
// and nothing changes.
bool ResolveXoDataRef(const std::u16string& folder, std::u16string& fileName, std::u16string& data,
                      bool decode);
// Writes the data (URL-decoded first with decode) into the file in the
// active code page with "\r\n" line ends; the reference naming the file.
std::u16string WriteXoDataRef(const std::u16string& path, const std::u16string& data, bool decode);
std::u16string MakeXoDataRefText(const std::u16string& fileName);

// Path pieces: "\" and "/" both separate.
std::u16string StripExtension(const std::u16string& path);  // up to the last "."
std::u16string ExtensionOf(const std::u16string& path);     // after the last "."
std::u16string GetParentFolder(const std::u16string& path);  // up to the last separator
std::u16string FileNameOf(const std::u16string& path);       // after the last separator
// Parent folders equal without regard to case.
bool IsSameFolder(const std::u16string& a, const std::u16string& b);
// The name when folder/name is no existing file; else the first free
// "<base>_NNN<.ext>" for NNN from 000 to 999; the name when all are taken.
std::u16string MakeNumberedFileName(const std::u16string& folder, const std::u16string& name);
