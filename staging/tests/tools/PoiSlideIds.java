// Prints, for each .ppt file named on the command line, what Apache POI
// reads of its slides, one line a file:
//   FILE COUNT ID ID ...
// or "FILE error MESSAGE" when POI cannot open it.
import java.io.FileInputStream;

import org.apache.poi.hslf.usermodel.HSLFSlide;
import org.apache.poi.hslf.usermodel.HSLFSlideShow;

public class PoiSlideIds {
  public static void main(String[] args) {
    for (String file : args) {
      StringBuilder line = new StringBuilder(file);
      try (HSLFSlideShow show = new HSLFSlideShow(new FileInputStream(file))) {
        line.append(' ').append(show.getSlides().size());
        for (HSLFSlide s : show.getSlides()) line.append(' ').append(s._getSheetNumber());
      } catch (Throwable t) {
        line.append(" error ").append(t.getClass().getSimpleName());
      }
      System.out.println(line);
    }
  }
}
