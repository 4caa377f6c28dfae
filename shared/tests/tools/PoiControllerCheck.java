// Prints what Apache POI reads in a .ppt file, in the form the controller's
// test compares with its own answers, one line each:
//   slides COUNT
//   slide NUMBER id ID hidden 0|1 title TITLE
//   prop Title=VALUE
//   custom NAME=VALUE
// Control characters in texts are written as \xHH, backslashes doubled.
import java.io.FileInputStream;

import org.apache.poi.hpsf.CustomProperties;
import org.apache.poi.hpsf.DocumentSummaryInformation;
import org.apache.poi.hpsf.SummaryInformation;
import org.apache.poi.hslf.usermodel.HSLFSlide;
import org.apache.poi.hslf.usermodel.HSLFSlideShow;

public class PoiControllerCheck {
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
    System.setOut(new java.io.PrintStream(System.out, true, "UTF-8"));
    try (HSLFSlideShow show = new HSLFSlideShow(new FileInputStream(args[0]))) {
      System.out.println("slides " + show.getSlides().size());
      for (HSLFSlide s : show.getSlides())
        System.out.println("slide " + s.getSlideNumber() + " id " + s._getSheetNumber() + " hidden "
            + (s.isHidden() ? 1 : 0) + " title " + esc(s.getTitle()));
      SummaryInformation si = show.getSlideShowImpl().getSummaryInformation();
      if (si != null) System.out.println("prop Title=" + esc(si.getTitle()));
      DocumentSummaryInformation dsi = show.getSlideShowImpl().getDocumentSummaryInformation();
      if (dsi != null) {
        CustomProperties cp = dsi.getCustomProperties();
        if (cp != null)
          for (String name : cp.nameSet()) System.out.println("custom " + esc(name) + "=" + esc(String.valueOf(cp.get(name))));
      }
    }
  }
}
