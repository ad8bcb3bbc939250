<?php
// Cairns cloud runtime: renders the cloud items a published page links.
//
// CloudCairn prints an item's rendered preview; CloudImage saves an item's
// picture into the page's cloud cache folder, where the page's img tag finds
// it. Both keep what they fetched in that folder: a copy younger than ten
// minutes is used as is, an older one is fetched again, and kept when the
// service cannot be reached.
//
// Reads follow the framework client's rules: http and https only, redirects
// followed here with each target checked, 10 s without data, 30 s in all
// (redirects included), 10 MiB, a status of 200-299, TLS verified. A read that
// breaks one serves the cached copy, else nothing. Problems go to the error log, never into the page.
// PHP 7.4 or later, core stream wrapper only.

if (!class_exists('CairnsCloudRuntime', false)) {

    final class CairnsCloudRuntime
    {
        const MAX_BYTES = 10485760;
        const TIMEOUT_SECONDS = 10;
        const TOTAL_SECONDS = 30;
        const MAX_REDIRECTS = 5;
        const FRESH_SECONDS = 600;

        public static function warn($message)
        {
            error_log('Cairns cloud: ' . $message);
        }

        public static function isWebAddress($url)
        {
            if (!is_string($url) || $url === '') {
                return false;
            }
            $parts = parse_url($url);
            if ($parts === false || empty($parts['scheme']) || empty($parts['host'])) {
                return false;
            }
            $scheme = strtolower($parts['scheme']);
            return $scheme === 'http' || $scheme === 'https';
        }

        // A Location header's target, made absolute against the address it came from.
        private static function resolve($base, $location)
        {
            if (preg_match('#^[A-Za-z][A-Za-z0-9+.-]*:#', $location)) {
                return $location;
            }
            $parts = parse_url($base);
            $origin = $parts['scheme'] . '://' . $parts['host'] . (isset($parts['port']) ? ':' . $parts['port'] : '');
            if (strncmp($location, '//', 2) === 0) {
                return $parts['scheme'] . ':' . $location;
            }
            if (strncmp($location, '/', 1) === 0) {
                return $origin . $location;
            }
            $path = isset($parts['path']) ? $parts['path'] : '/';
            return $origin . substr($path, 0, strrpos($path, '/') + 1) . $location;
        }

        // The limits: redirects, seconds without data, seconds in all, bytes.
        // The program's tests give smaller ones in the environment variable
        // CAIRNS_TEST_CLOUD_LIMITS ("<redirects>,<no-data ms>,<total ms>,<bytes>"),
        // as they do to the program.
        public static function limits()
        {
            $given = getenv('CAIRNS_TEST_CLOUD_LIMITS');
            if (is_string($given) && preg_match('/^([1-9]\d*),([1-9]\d*),([1-9]\d*),([1-9]\d*)$/', $given, $m)) {
                return array((int)$m[1], $m[2] / 1000, $m[3] / 1000, (int)$m[4]);
            }
            return array(self::MAX_REDIRECTS, self::TIMEOUT_SECONDS, self::TOTAL_SECONDS, self::MAX_BYTES);
        }

        // The body at $url, or null (logged) on any failure. Never reads
        // anything but http and https, whatever a redirect names. A socket
        // wait does not count towards PHP's own time limit, so the whole read
        // keeps a deadline of its own.
        public static function get($url)
        {
            list($maxRedirects, $idleSeconds, $totalSeconds, $maxBytes) = self::limits();
            $deadline = microtime(true) + $totalSeconds;
            for ($hop = 0; $hop <= $maxRedirects; $hop++) {
                if (!self::isWebAddress($url)) {
                    self::warn('not a web address, not read');
                    return null;
                }
                $left = $deadline - microtime(true);
                if ($left <= 0) {
                    self::warn('reading ' . $url . ' took more than ' . $totalSeconds . ' s');
                    return null;
                }
                $context = stream_context_create(array(
                    'http' => array(
                        'method' => 'GET',
                        'follow_location' => 0,
                        'max_redirects' => 1,
                        'timeout' => min($idleSeconds, $left),
                        'ignore_errors' => true,
                        'header' => "Accept-Encoding: identity\r\nConnection: close\r\n",
                    ),
                    'ssl' => array('verify_peer' => true, 'verify_peer_name' => true),
                ));
                $stream = @fopen($url, 'rb', false, $context);
                if ($stream === false) {
                    self::warn('cannot read ' . $url);
                    return null;
                }
                $meta = stream_get_meta_data($stream);
                $status = 0;
                $location = null;
                foreach (isset($meta['wrapper_data']) ? $meta['wrapper_data'] : array() as $line) {
                    if (preg_match('#^HTTP/\S+\s+(\d{3})#', $line, $match)) {
                        $status = (int)$match[1];
                        $location = null;
                    } elseif (stripos($line, 'Location:') === 0) {
                        $location = trim(substr($line, 9));
                    }
                }
                if ($status >= 300 && $status <= 399 && $location !== null) {
                    fclose($stream);
                    $url = self::resolve($url, $location);
                    continue;
                }
                if ($status < 200 || $status > 299) {
                    fclose($stream);
                    self::warn('status ' . $status . ' from ' . $url);
                    return null;
                }
                // Read as it comes, without blocking: a blocking read through
                // the chunked-transfer filter waits for a whole buffer, which a
                // slow sender can hold back for as long as it likes.
                stream_set_blocking($stream, false);
                $body = '';
                $lastData = microtime(true);
                while (!feof($stream)) {
                    $chunk = fread($stream, 65536);
                    if ($chunk === false) {
                        fclose($stream);
                        self::warn('cannot read ' . $url);
                        return null;
                    }
                    if ($chunk !== '') {
                        $body .= $chunk;
                        $lastData = microtime(true);
                        if (strlen($body) > $maxBytes) {
                            fclose($stream);
                            self::warn($url . ' is larger than ' . $maxBytes . ' bytes');
                            return null;
                        }
                        continue;
                    }
                    $now = microtime(true);
                    if ($now >= $deadline) {
                        fclose($stream);
                        self::warn('reading ' . $url . ' took more than ' . $totalSeconds . ' s');
                        return null;
                    }
                    $wait = min($lastData + $idleSeconds, $deadline) - $now;
                    if ($wait <= 0) {
                        fclose($stream);
                        self::warn('no data from ' . $url . ' for ' . $idleSeconds . ' s');
                        return null;
                    }
                    // A filtered stream cannot be waited on with select(): look
                    // again shortly.
                    usleep((int)(min($wait, 0.05) * 1000000));
                }
                fclose($stream);
                return $body;
            }
            self::warn('too many redirects from ' . $url);
            return null;
        }

        // The cache folder, made when missing; a relative one lies beside the
        // running page. Null (logged) when it cannot be made.
        public static function folder($folder)
        {
            if (!is_string($folder) || $folder === '') {
                return null;
            }
            if ($folder[0] !== '/') {
                $folder = dirname($_SERVER['SCRIPT_FILENAME']) . '/' . $folder;
            }
            if (!is_dir($folder) && !@mkdir($folder, 0755, true) && !is_dir($folder)) {
                self::warn('cannot make the cache folder ' . $folder);
                return null;
            }
            return $folder;
        }

        public static function isFresh($path)
        {
            return is_file($path) && time() - filemtime($path) < self::FRESH_SECONDS;
        }

        // Writes under a temporary name in the same folder, then renames, so a
        // reader never sees half a file.
        public static function write($path, $bytes)
        {
            $temporary = @tempnam(dirname($path), '.cairns');
            if ($temporary === false) {
                self::warn('cannot write into ' . dirname($path));
                return false;
            }
            if (@file_put_contents($temporary, $bytes) !== strlen($bytes) || !@rename($temporary, $path)) {
                @unlink($temporary);
                self::warn('cannot write ' . $path);
                return false;
            }
            @chmod($path, 0644);
            return true;
        }
    }

    // An item's rendered preview, printed where render() is called.
    final class CloudCairn
    {
        private $url;
        private $cache;

        public function __construct($url, $cache)
        {
            $this->url = (string)$url;
            $this->cache = (string)$cache;
        }

        public function render()
        {
            $folder = CairnsCloudRuntime::folder($this->cache);
            $file = $folder === null ? null : $folder . '/' . sha1($this->url) . '.html';
            if ($file !== null && CairnsCloudRuntime::isFresh($file)) {
                echo (string)@file_get_contents($file);
                return;
            }
            $body = CairnsCloudRuntime::get($this->url);
            if ($body !== null && $body !== '') {
                if ($file !== null) {
                    CairnsCloudRuntime::write($file, $body);
                }
                echo $body;
                return;
            }
            if ($file !== null && is_file($file)) {
                echo (string)@file_get_contents($file);
            }
        }
    }

    // Saves an item's picture as <cache>/<postId>.<extension>; prints nothing.
    final class CloudImage
    {
        private static $types = array(
            'jpg' => IMAGETYPE_JPEG,
            'jpeg' => IMAGETYPE_JPEG,
            'png' => IMAGETYPE_PNG,
            'gif' => IMAGETYPE_GIF,
            'webp' => IMAGETYPE_WEBP,
        );

        private $json;
        private $extension;
        private $cache;

        public function __construct($json, $extension, $cache)
        {
            $this->json = (string)$json;
            $this->extension = (string)$extension;
            $this->cache = (string)$cache;
        }

        public function render()
        {
            $type = strtolower($this->extension);
            if (!isset(self::$types[$type])) {
                CairnsCloudRuntime::warn('no picture extension: ' . $this->extension);
                return;
            }
            if (substr($this->json, -5) !== '/json') {
                CairnsCloudRuntime::warn('not an item address: ' . $this->json);
                return;
            }
            $base = substr($this->json, 0, -5);
            $path = (string)parse_url($base, PHP_URL_PATH);
            $components = array_values(array_filter(explode('/', $path), 'strlen'));
            $postId = empty($components) ? '' : end($components);
            if (!preg_match('/^[A-Za-z0-9_-][A-Za-z0-9._-]*$/', $postId)) {
                CairnsCloudRuntime::warn('no picture name: ' . $postId);
                return;
            }
            $folder = CairnsCloudRuntime::folder($this->cache);
            if ($folder === null) {
                return;
            }
            $file = $folder . '/' . $postId . '.' . $this->extension;
            if (CairnsCloudRuntime::isFresh($file)) {
                return;
            }
            $bytes = CairnsCloudRuntime::get($base . '/image.' . $this->extension);
            if ($bytes === null) {
                return;
            }
            $size = @getimagesizefromstring($bytes);
            if ($size === false || $size[2] !== self::$types[$type]) {
                CairnsCloudRuntime::warn('the picture of ' . $base . ' is no ' . $type . ' picture');
                return;
            }
            CairnsCloudRuntime::write($file, $bytes);
        }
    }
}
