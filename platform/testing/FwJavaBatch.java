import java.io.FileOutputStream;
import java.io.PrintStream;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.List;

// Runs one test tool's main() many times in one Java start, so that a test
// asks Apache POI about many decks for the price of one JVM:
//   java FwJavaBatch <main class> <runs file> <output folder>
// Each line of the runs file holds the arguments of one run, separated by
// tabs. Run n writes what it prints to <output folder>/<n>.out and its exit
// code (System.exit's value, 1 for an exception that ends main, else 0) to
// <output folder>/<n>.rc.
public class FwJavaBatch {
  static final class Exit extends SecurityException {
    final int status;

    Exit(int status) {
      super("exit " + status);
      this.status = status;
    }
  }

  @SuppressWarnings("removal")
  public static void main(String[] args) throws Exception {
    Method main = Class.forName(args[0]).getMethod("main", String[].class);
    List<String> runs = Files.readAllLines(Paths.get(args[1]), StandardCharsets.UTF_8);
    PrintStream out = System.out, err = System.err;
    System.setSecurityManager(new SecurityManager() {
      @Override
      public void checkExit(int status) {
        throw new Exit(status);
      }

      @Override
      public void checkPermission(java.security.Permission p) {}
    });
    int n = 0;
    for (String line : runs) {
      // An empty line is a run without arguments.
      String[] runArgs = line.isEmpty() ? new String[0] : line.split("\t", -1);
      int rc = 0;
      try (PrintStream to = new PrintStream(new FileOutputStream(args[2] + "/" + n + ".out"), true, "UTF-8")) {
        System.setOut(to);
        System.setErr(to);
        try {
          main.invoke(null, (Object) runArgs);
        } catch (InvocationTargetException e) {
          Throwable cause = e.getCause();
          if (cause instanceof Exit) {
            rc = ((Exit) cause).status;
          } else {
            cause.printStackTrace(to);
            rc = 1;
          }
        } finally {
          System.out.flush();
          System.setOut(out);
          System.setErr(err);
        }
      }
      Files.write(Paths.get(args[2] + "/" + n + ".rc"), Integer.toString(rc).getBytes(StandardCharsets.UTF_8));
      ++n;
    }
    System.setSecurityManager(null);
  }
}
