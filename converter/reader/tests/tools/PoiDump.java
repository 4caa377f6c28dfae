// Writes what Apache POI reads from each .ppt file of a folder: slide count,
// slide titles and texts, fonts and hyperlinks, as small text lines. Run once
// by hand to make the expected values of the reader's corpus test:
//   javac -cp /usr/share/java/poi.jar:/usr/share/java/poi-scratchpad.jar -d /tmp PoiDump.java
//   java -cp /tmp:/usr/share/java/poi.jar:/usr/share/java/poi-scratchpad.jar:/usr/share/java/commons-collections4.jar:/usr/share/java/commons-math3.jar \
//        PoiDump ../../shared/corpus/ppt > converter/reader/tests/data/poi_corpus.txt
import java.io.File;
import java.io.FileInputStream;
import java.util.Arrays;
import java.util.List;

import org.apache.poi.hslf.record.ExHyperlink;
import org.apache.poi.hslf.record.ExObjList;
import org.apache.poi.hslf.usermodel.HSLFSlide;
import org.apache.poi.hslf.usermodel.HSLFSlideShow;
import org.apache.poi.hslf.usermodel.HSLFTextParagraph;

public class PoiDump {
  // Control characters and the backslash as escapes, so that each value is one line.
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
      try (FileInputStream in = new FileInputStream(f); HSLFSlideShow ss = new HSLFSlideShow(in)) {
        List<HSLFSlide> slides = ss.getSlides();
        System.out.println("slides " + slides.size());
        for (HSLFSlide s : slides) {
          System.out.println("slide " + s.getSlideNumber() + " title " + esc(s.getTitle()));
          for (List<HSLFTextParagraph> paras : s.getTextParagraphs())
            System.out.println("slide " + s.getSlideNumber() + " text " + esc(HSLFTextParagraph.getRawText(paras)));
        }
        for (int i = 0; i < ss.getNumberOfFonts(); i++)
          System.out.println("font " + i + " " + esc(ss.getFont(i).getTypeface()));
        ExObjList objs = ss.getDocumentRecord().getExObjList(false);
        if (objs != null)
          for (ExHyperlink h : objs.getExHyperlinks())
            System.out.println("hyperlink " + h.getExHyperlinkAtom().getNumber() + " " + esc(h.getLinkURL()));
        System.out.println("end ok");
      } catch (Throwable t) {
        System.out.println("end error " + t.getClass().getSimpleName());
      }
    }
  }
}
