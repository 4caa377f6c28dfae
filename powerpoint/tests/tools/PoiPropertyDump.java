// Writes the document properties Apache POI reads from each .ppt file of a
// folder: the title, subject and author, and the custom properties whose
// values are texts or whole numbers. Run once by hand to make the expected
// values of the stand-in's property test:
//   javac -cp /usr/share/java/poi.jar -d /tmp PoiPropertyDump.java
//   java -cp /tmp:/usr/share/java/poi.jar:/usr/share/java/commons-collections4.jar:/usr/share/java/commons-math3.jar \
//        PoiPropertyDump ../shared/corpus/ppt > powerpoint/tests/data/poi_properties.txt
import java.io.File;
import java.io.FileInputStream;
import java.util.Arrays;
import java.util.Map;
import java.util.TreeMap;

import org.apache.poi.hpsf.CustomProperties;
import org.apache.poi.hpsf.DocumentSummaryInformation;
import org.apache.poi.hpsf.PropertySetFactory;
import org.apache.poi.hpsf.SummaryInformation;
import org.apache.poi.poifs.filesystem.DirectoryNode;
import org.apache.poi.poifs.filesystem.DocumentInputStream;
import org.apache.poi.poifs.filesystem.POIFSFileSystem;

public class PoiPropertyDump {
  static String esc(String s) {
    if (s == null) return "";
    StringBuilder b = new StringBuilder();
    for (char c : s.toCharArray()) {
      if (c == '\\') b.append("\\\\");
      else if (c < 0x20) b.append(String.format("\\x%02X", (int) c));
      else b.append(c);
    }
    return b.toString();
  }

  public static void main(String[] args) throws Exception {
    File[] files = new File(args[0]).listFiles((d, n) -> n.toLowerCase().endsWith(".ppt"));
    Arrays.sort(files);
    for (File f : files) {
      System.out.println("file " + f.getName());
      try (FileInputStream in = new FileInputStream(f); POIFSFileSystem fs = new POIFSFileSystem(in)) {
        DirectoryNode root = fs.getRoot();
        if (root.hasEntry(SummaryInformation.DEFAULT_STREAM_NAME)) {
          try (DocumentInputStream s = root.createDocumentInputStream(SummaryInformation.DEFAULT_STREAM_NAME)) {
            SummaryInformation si = (SummaryInformation) PropertySetFactory.create(s);
            if (si.getTitle() != null) System.out.println("Title " + esc(si.getTitle()));
            if (si.getSubject() != null) System.out.println("Subject " + esc(si.getSubject()));
            if (si.getAuthor() != null) System.out.println("Author " + esc(si.getAuthor()));
          }
        }
        if (root.hasEntry(DocumentSummaryInformation.DEFAULT_STREAM_NAME)) {
          try (DocumentInputStream s = root.createDocumentInputStream(DocumentSummaryInformation.DEFAULT_STREAM_NAME)) {
            DocumentSummaryInformation dsi = (DocumentSummaryInformation) PropertySetFactory.create(s);
            CustomProperties cp = dsi.getCustomProperties();
            if (cp != null) {
              Map<String, Object> sorted = new TreeMap<>();
              for (String name : cp.nameSet()) sorted.put(name, cp.get(name));
              for (Map.Entry<String, Object> e : sorted.entrySet())
                if (e.getValue() instanceof String || e.getValue() instanceof Integer)
                  System.out.println("custom " + esc(e.getKey()) + "=" + esc(String.valueOf(e.getValue())));
            }
          }
        }
        System.out.println("end ok");
      } catch (Throwable t) {
        System.out.println("end error " + t.getClass().getSimpleName());
      }
    }
  }
}
